#pragma once
// Copies of objects and templates: the whole subtree, every component with all its reflected
// fields. References that point inside the copied subtree point at the copies; references outside
// stay as they are. Non-reflected state (physics bodies and the like) is not copied: components
// rebuild it in their hooks.
//
// A copy of an active original starts active and gets its OnCreate/OnActivate at once when the
// scene runs (OnStart before its first update); a copy of an inactive one starts inactive.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace gf::engine {

class ObjectTemplate;
class Scene;
class SceneObject;

// The copy's root keeps the original's local placement under `parent` (nullptr: the scene top).
SceneObject* CopyObject(const SceneObject& original, Scene& scene, SceneObject* parent = nullptr);
// The copy's root is put at a world position and rotation.
SceneObject* CopyObject(const SceneObject& original, Scene& scene, SceneObject* parent,
                        const glm::vec3& position, const glm::quat& rotation);
SceneObject* CopyTemplate(const ObjectTemplate& source, Scene& scene, SceneObject* parent,
                          const glm::vec3& position, const glm::quat& rotation);

// For loaders: like CopyObject, but no hooks run until Scene::FinishBuild on the returned root (or
// the scene's Start).
SceneObject* CopyObjectForBuild(const SceneObject& original, Scene& scene, SceneObject* parent);

}  // namespace gf::engine
