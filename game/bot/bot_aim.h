#pragma once
// The bot's aim, as a person aims with the drag: how far the gun's line passes beside and below a
// target, and the finger's offset from the press point that closes that gap. The player orbits
// the tower (a sideways offset sets a turning rate) and climbs (an upward offset sets a climbing
// rate); the gun always looks at the tower's axis.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace gf::game::bot {

struct AimView {
  glm::vec3 muzzle{0.f};
  glm::vec3 forward{0.f, 0.f, 1.f};  // where bullets leave
  glm::vec3 axis{0.f};               // a point on the tower's axis (its y is ignored)
};

// How the gun's line misses a target, in world units.
struct AimMiss {
  float sideways = 0.f;  // + the target is to the gun's right
  float upward = 0.f;    // + the target is above the line
  float ahead = 0.f;     // distance along the line to the target (negative: behind the gun)
  float radius = 0.f;    // the target's horizontal distance from the axis
};
AimMiss MissOf(const AimView& view, const glm::vec3& target);

// The player's drag response (PlayerController's sensitivities and dead zones).
struct DragTuning {
  float angularSensitivity = 0.15f;   // degrees per second per pixel
  float verticalSensitivity = 0.01f;  // world units per second per pixel
  float minRotateDistance = 0.3f;     // dead zone, hundreds of pixels
  float minVerticalMovementDistance = 0.3f;
  float settleSeconds = 0.35f;  // the time the bot gives itself to close a gap
  float maxOffset = 420.f;      // pixels: as far as a thumb goes
};

// The finger's offset from the press point (pixels, y up) that closes `miss`, or 0 on an axis
// already within `tolerance` (world units) of the target.
glm::vec2 DragFor(const AimMiss& miss, const DragTuning& tuning, glm::vec2 tolerance);

}  // namespace gf::game::bot
