#pragma once
// What a rigid body is made from. Angular velocities are in degrees per second, like all angles in
// the game's data; positions in world units.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace gf::engine {

enum class BodyType : uint8_t {
  Static,     // never moves; its colliders are fixed world geometry
  Dynamic,    // moved by forces, gravity and contacts
  Kinematic,  // moved only by SetPose; pushes dynamic bodies, ignores forces
};

// Bit flags: a frozen axis keeps its position (or rotation about it) whatever pushes the body.
namespace Freeze {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t PositionX = 1 << 0;
inline constexpr uint8_t PositionY = 1 << 1;
inline constexpr uint8_t PositionZ = 1 << 2;
inline constexpr uint8_t RotationX = 1 << 3;
inline constexpr uint8_t RotationY = 1 << 4;
inline constexpr uint8_t RotationZ = 1 << 5;
inline constexpr uint8_t Position = PositionX | PositionY | PositionZ;
inline constexpr uint8_t Rotation = RotationX | RotationY | RotationZ;
inline constexpr uint8_t All = Position | Rotation;
}  // namespace Freeze

// When a moving body may fall asleep: once its speed and spin have stayed below these for `after`
// seconds (with everything it touches). Asleep it costs nothing until something wakes it. The
// defaults are Bullet's; debris wants to sleep sooner (docs/physics_world.md).
struct SleepDef {
  float speed = 0.8f;     // world units per second
  float spinDeg = 57.3f;  // degrees per second
  float after = 2.f;      // seconds, > 0
  // Settle: once still for `after` seconds the body is fixed in place on its own (like a held
  // body, costing nothing) instead of waiting for everything it touches to be still too, which in
  // a big pile never happens. It moves again when struck, pushed, or when what is around it is
  // removed, changed or freed. For debris.
  bool settle = false;
  // Settling debris also settles once it stays in place for `inPlaceAfter` seconds: its centre of
  // mass within `inPlaceDistance` units and its orientation within `inPlaceTurnDeg` of where they
  // were, however fast it rocks inside those bounds (a chunk rocking on an uneven face spins
  // through the spin threshold twice a swing and would rock on for seconds). Under gravity a body
  // in the air cannot stay so close for so long (engine/physics/settle_in_place.h). The bounds are
  // tighter than the thresholds allow on average (10 cm/s and 83 deg/s against 0.8 and 90), so it
  // adds only bodies that go nowhere. A window of 0 turns it off.
  float inPlaceAfter = 0.3f;
  float inPlaceDistance = 0.03f;
  float inPlaceTurnDeg = 25.f;
};

struct BodyDef {
  BodyType type = BodyType::Dynamic;
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  float mass = 1.f;  // dynamic bodies only; must be > 0
  glm::vec3 velocity{0.f};
  glm::vec3 angularVelocityDeg{0.f};
  bool gravity = true;
  uint8_t freeze = Freeze::None;
  int layer = 0;  // 0..31, see LayerTable
  float linearDamping = 0.f;
  float angularDamping = 0.05f;
  SleepDef sleep{};
  // Bodies of one family (not 0) never meet each other's triggers: a building part's trigger box
  // and its own pieces, which start inside it and whose entries into it mean nothing.
  uint32_t family = 0;
  void* userData = nullptr;  // opaque: the component layer's own pointer
};

}  // namespace gf::engine
