#pragma once
// Where the "/A/B" paths of references start: the roots of a scene, or (inside a template file)
// the template's root object, which is "/" itself.
#include <string>
#include <string_view>

namespace gf::engine {

class Scene;
class SceneObject;

struct PathRoot {
  const Scene* scene = nullptr;         // scene files: "/MovementBase/Player"
  SceneObject* templateRoot = nullptr;  // template files: "/" is the root, "/Barrel/Muzzle" below it

  // The object at `path`, or nullptr with `whyNot` saying which name was not found.
  SceneObject* Find(std::string_view path, std::string& whyNot) const;
};

}  // namespace gf::engine
