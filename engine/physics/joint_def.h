#pragma once
// Joints between two bodies of a PhysicsWorld: what they are made from and the handle that names
// one. Angles are in degrees, positions and axes in world space at the moment the joint is made;
// the joint keeps the two bodies' relative placement of that moment as its rest pose.
#include <cstdint>
#include <glm/vec3.hpp>

#include "engine/physics/physics_ids.h"

namespace gf::engine {

struct JointId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live joint

  bool IsValid() const { return generation != 0; }
  friend bool operator==(JointId, JointId) = default;
  friend auto operator<=>(JointId, JointId) = default;
};

enum class JointKind : uint8_t {
  Hinge,      // turns about `axis` only, between lowerLimit and upperLimit
  ConeTwist,  // swings inside a cone round `axis` and twists about it (shoulders, hips, neck)
  Fixed,      // holds the two bodies together rigidly
};

struct JointDef {
  BodyId bodyA{};  // dynamic or kinematic
  BodyId bodyB{};  // another body; none pins bodyA to the world (a static body B pins it where B is)
  JointKind kind = JointKind::Hinge;
  glm::vec3 anchor{0.f};          // world point where the bodies meet
  glm::vec3 axis{1.f, 0.f, 0.f};  // world: the hinge axis, or the cone's middle (twist) axis
  // ConeTwist: the direction of the first swing limit, perpendicular to `axis`; zero picks one.
  glm::vec3 swingAxis{0.f};

  // Hinge: bodyA's turn relative to bodyB about `axis` (right-hand rule), within -180..180.
  float lowerLimit = -45.f;
  float upperLimit = 45.f;
  // ConeTwist: half-angles of the cone towards the swing axis and across it, and the twist
  // either way about `axis`; each within 0..180.
  float swingLimit1 = 45.f;
  float swingLimit2 = 45.f;
  float twistLimit = 20.f;

  bool collideConnected = false;  // joined bodies normally pass through each other
};

}  // namespace gf::engine
