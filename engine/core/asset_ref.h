#pragma once
// A reference to a shared asset (a template, mesh, material, sprite) by its path under assets/.
// The asset type names its kind with `static constexpr const char* kAssetKind`; the asset library
// finds the loader for that kind.
#include <memory>
#include <string>

namespace gf::engine {

template <class A>
struct AssetRef {
  std::string path;
  std::shared_ptr<A> asset;

  A* get() const { return asset.get(); }
  A* operator->() const { return asset.get(); }
  explicit operator bool() const { return asset != nullptr; }
};

}  // namespace gf::engine
