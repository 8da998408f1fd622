#pragma once
// Writes reflected values as JSON in the same shapes the scene loader reads, so a dumped value can
// be pasted into a scene file: references as {"ref": "/Path"} (plus "component" for component
// references), assets as their path, rotations as Euler degrees, colours as [r, g, b, a].
#include <nlohmann/json_fwd.hpp>

namespace gf::engine {

class Component;
class Scene;
class SceneObject;
struct ValueType;

nlohmann::json WriteValue(const ValueType& type, const void* address);
// Every reflected field of the component, hidden ones included, by name.
nlohmann::json WriteComponentFields(const Component& component);

// A scene as a scene file: local placement, components and children of every object. Template
// instances come out expanded (the file no longer names their template).
nlohmann::json WriteSceneJson(const Scene& scene);

}  // namespace gf::engine
