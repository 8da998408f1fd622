#pragma once
// Physics queries and layer names for game code.
#include <cstdint>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace gf::engine {

class Collider;
class Engine;
class RigidBody;
class SceneObject;

struct RaycastHit {
  Collider* collider = nullptr;
  RigidBody* rigidBody = nullptr;
  SceneObject* object = nullptr;
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};
  float distance = 0.f;
};

namespace Physics {
// The first collider on a layer of `layerMask` along the ray (triggers included).
bool Raycast(Engine& engine, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             int32_t layerMask, RaycastHit& hit);
// Every enabled collider touching the sphere, all layers. The second form fills `out` (emptied
// first): a caller that keeps its list makes no allocation (a bullet's hit every few frames).
std::vector<Collider*> OverlapSphere(Engine& engine, const glm::vec3& center, float radius);
void OverlapSphere(Engine& engine, const glm::vec3& center, float radius, std::vector<Collider*>& out);
// -1 when the layer table has no such name.
int32_t NameToLayer(Engine& engine, std::string_view name);
// A mask of the named layers; names the table lacks add nothing.
int32_t GetMask(Engine& engine, std::initializer_list<std::string_view> names);
}  // namespace Physics

// Makes the physics component types known to scene loading.
void RegisterPhysicsTypes();

}  // namespace gf::engine
