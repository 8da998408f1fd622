#include "game/bot/bot_aim.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace gf::game::bot {

AimMiss MissOf(const AimView& view, const glm::vec3& target) {
  AimMiss miss;
  glm::vec3 flat(view.forward.x, 0.f, view.forward.z);
  if (glm::length(flat) < 1e-5f) flat = glm::vec3(0.f, 0.f, 1.f);
  flat = glm::normalize(flat);
  const glm::vec3 right(flat.z, 0.f, -flat.x);  // cross(up, forward)
  const glm::vec3 to = target - view.muzzle;
  miss.ahead = glm::dot(to, flat);
  miss.sideways = glm::dot(to, right);
  // The line's height where it passes the target (the gun may tilt a little).
  const float climb =
      view.forward.y / std::max(glm::length(glm::vec3(view.forward.x, 0.f, view.forward.z)), 1e-5f);
  miss.upward = target.y - (view.muzzle.y + climb * miss.ahead);
  miss.radius = glm::length(glm::vec2(target.x - view.axis.x, target.z - view.axis.z));
  return miss;
}

namespace {

// One axis: the pixels that give `rate`, kept clear of the dead zone (where nothing moves), or 0.
float Offset(float rate, float perPixel, float deadPixels, float maxOffset) {
  if (rate == 0.f || perPixel <= 0.f) return 0.f;
  const float pixels = std::fabs(rate) / perPixel;
  const float clamped = std::clamp(pixels, deadPixels + 4.f, std::max(maxOffset, deadPixels + 4.f));
  return std::copysign(clamped, rate);
}

}  // namespace

glm::vec2 DragFor(const AimMiss& miss, const DragTuning& t, glm::vec2 tolerance) {
  glm::vec2 offset(0.f);
  if (std::fabs(miss.sideways) > tolerance.x) {
    // Orbiting turns the gun's line round the axis: at the target, by its radius per radian. A
    // drag to the right carries the player (and the line) to its right.
    const float radius = std::max(miss.radius, 1.f);
    const float degreesPerSecond = miss.sideways / radius * 57.29578f / t.settleSeconds;
    offset.x = Offset(degreesPerSecond, t.angularSensitivity, t.minRotateDistance * 100.f, t.maxOffset);
  }
  if (std::fabs(miss.upward) > tolerance.y) {
    const float unitsPerSecond = miss.upward / t.settleSeconds;
    offset.y =
        Offset(unitsPerSecond, t.verticalSensitivity, t.minVerticalMovementDistance * 100.f, t.maxOffset);
  }
  return offset;
}

}  // namespace gf::game::bot
