#include "engine/core/asset_library.h"

namespace gf::engine {

std::string AssetLibrary::Resolve(const std::string& path) const {
  if (path.empty() || path.front() == '/' || root_.empty()) return path;
  return root_ + "/" + path;
}

std::shared_ptr<void> AssetLibrary::Load(const std::string& kind, const std::string& path,
                                         std::string& error) {
  const std::string key = kind + ":" + path;
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto loader = loaders_.find(kind);
  if (loader == loaders_.end()) {
    error = "no loader for " + kind + " assets (asked for '" + path + "')";
    return nullptr;
  }
  std::shared_ptr<void> asset = loader->second(path, error);
  if (asset) cache_[key] = asset;
  return asset;
}

void AssetLibrary::Put(const std::string& kind, const std::string& path, std::shared_ptr<void> asset) {
  cache_[kind + ":" + path] = std::move(asset);
}

}  // namespace gf::engine
