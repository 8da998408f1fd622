#pragma once
// What a collider is made from. Sizes are in the body's local space (bake object scale in first).
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/reflection.h"

namespace gf::engine {

enum class ShapeKind : uint8_t {
  Box,           // size = full edge lengths, centred on `center`
  Sphere,        // radius
  ConvexHull,    // points (at least 4, not all in one plane)
  TriangleMesh,  // points + indices (3 per triangle); static or kinematic bodies only
};

// Surface of a collider. Friction and bounce of two touching colliders are combined by product.
struct PhysicsMaterial {
  GF_RECORD(PhysicsMaterial)
  float friction = 0.6f;
  float bounce = 0.f;  // restitution, 0..1
};

struct ColliderDef {
  ShapeKind shape = ShapeKind::Box;
  glm::vec3 center{0.f};  // offset from the body's origin, body-local
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 size{1.f};
  float radius = 0.5f;
  std::vector<glm::vec3> points{};
  std::vector<uint32_t> indices{};
  bool trigger = false;  // reports entries, never pushes
  bool enabled = true;   // a disabled collider neither collides, reports nor answers queries
  PhysicsMaterial material{};
  void* userData = nullptr;
};

}  // namespace gf::engine
