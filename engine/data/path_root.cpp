/*
 * Resolves a reference path one name at a time, starting at the template root when one is set and
 * otherwise among the scene's root objects.
 */
#include "engine/data/path_root.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

SceneObject* PathRoot::Find(std::string_view path, std::string& whyNot) const {
  if (path.empty() || path.front() != '/') {
    whyNot = "a reference path starts with '/'";
    return nullptr;
  }
  path.remove_prefix(1);
  SceneObject* at = templateRoot;
  if (templateRoot && path.empty()) return templateRoot;
  if (!templateRoot && path.empty()) {
    whyNot = "the path names no object";
    return nullptr;
  }
  // "/A/B" looks up A, then B among its children. A trailing slash, as in "/A/", leaves nothing to
  // look up and still gives A.
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    SceneObject* next = nullptr;
    // Only the first name of a scene path comes here; with equal root names the first root wins.
    if (!at) {
      for (SceneObject* r : scene->roots())
        if (r->name() == name) {
          next = r;
          break;
        }
    } else if (Transform* t = at->transform().Find(name)) {
      next = &t->object();
    }
    if (!next) {
      const std::string under =
          at ? (at == templateRoot ? "the template root" : at->Path()) : "the scene top";
      whyNot = "no object '" + std::string(name) + "' under " + under;
      return nullptr;
    }
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at;
}

}  // namespace gf::engine
