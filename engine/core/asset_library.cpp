/*
 * Keeps one shared asset per kind and path, asking the kind's loader only when the cache has none.
 * Load checks the cache, then the path, then the loader, and reports a refused path or a missing
 * loader through error. Loaders receive the path as asked for, not the resolved one.
 */
#include "engine/core/asset_library.h"

#include <algorithm>

namespace gf::engine {

std::string AssetLibrary::Resolve(const std::string& path) const {
  if (path.empty() || path.front() == '/' || root_.empty()) return path;
  return root_ + "/" + path;
}

std::string AssetLibrary::PathProblem(std::string_view path) {
  if (!path.empty() && path.front() == '/')
    return "an asset path is relative to the asset folder, not an absolute path";
  // Checks whole segments between slashes, the last one included: "a/../b" and "a/.." are refused,
  // while "a/..b" passes.
  for (size_t start = 0; start <= path.size();) {
    const size_t slash = std::min(path.find('/', start), path.size());
    if (path.substr(start, slash - start) == "..")
      return "an asset path may not leave the asset folder (\"..\")";
    start = slash + 1;
  }
  return {};
}

std::shared_ptr<void> AssetLibrary::Load(const std::string& kind, const std::string& path,
                                         std::string& error) {
  const std::string key = kind + ":" + path;
  // Looking here first means an asset stored by Put needs neither a loader nor a path that passes
  // the check.
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  // Paths come from data files; a file may name only what lies inside the asset folder.
  if (std::string problem = PathProblem(path); !problem.empty()) {
    error = path + ": " + problem;
    return nullptr;
  }
  auto loader = loaders_.find(kind);
  if (loader == loaders_.end()) {
    error = "no loader for " + kind + " assets (asked for '" + path + "')";
    return nullptr;
  }
  std::shared_ptr<void> asset = loader->second(path, error);
  // A failure is not cached, so the next request calls the loader again.
  if (asset) cache_[key] = asset;
  return asset;
}

void AssetLibrary::Put(const std::string& kind, const std::string& path, std::shared_ptr<void> asset) {
  cache_[kind + ":" + path] = std::move(asset);
}

}  // namespace gf::engine
