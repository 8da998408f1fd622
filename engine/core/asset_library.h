#pragma once
// Loads shared assets (templates, meshes, materials, sprites) by kind and path, once each.
// Modules register a loader per kind; paths are relative to the asset folder.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace gf::engine {

class AssetLibrary {
 public:
  // Returns the asset, or nullptr with `error` set to one line saying what is wrong.
  using Loader = std::function<std::shared_ptr<void>(const std::string& path, std::string& error)>;

  explicit AssetLibrary(std::string root = {}) : root_(std::move(root)) {}
  const std::string& root() const { return root_; }
  void SetRoot(std::string root) { root_ = std::move(root); }
  // The file system path of an asset path.
  std::string Resolve(const std::string& path) const;

  // Why a path written in a data file may not be loaded (absolute, or ".." out of the folder); empty
  // when it may. Load refuses such paths.
  static std::string PathProblem(std::string_view path);

  void RegisterLoader(const std::string& kind, Loader loader) { loaders_[kind] = std::move(loader); }
  bool HasLoader(const std::string& kind) const { return loaders_.count(kind) != 0; }
  std::shared_ptr<void> Load(const std::string& kind, const std::string& path, std::string& error);
  template <class A>
  std::shared_ptr<A> Load(const std::string& path, std::string& error) {
    return std::static_pointer_cast<A>(Load(A::kAssetKind, path, error));
  }
  // Makes an asset known under a path without a file (assets made in code, tests).
  void Put(const std::string& kind, const std::string& path, std::shared_ptr<void> asset);
  void ClearCache() { cache_.clear(); }

 private:
  std::string root_;
  std::unordered_map<std::string, Loader> loaders_;
  std::unordered_map<std::string, std::shared_ptr<void>> cache_;  // key: kind + ":" + path
};

}  // namespace gf::engine
