/*
 * Turns an explosion and a body's position into a force vector, keeping no state between calls.
 */
#include "engine/physics/explosion.h"

#include <glm/geometric.hpp>

namespace gf::engine {

glm::vec3 ExplosionForceAt(glm::vec3 centreOfMass, float force, glm::vec3 centre, float radius,
                           float upwardsModifier) {
  if (radius <= 0.f) return glm::vec3(0.f);
  const glm::vec3 lowered = centre - glm::vec3(0.f, upwardsModifier, 0.f);
  const glm::vec3 offset = centreOfMass - lowered;
  const float distance = glm::length(offset);
  if (distance >= radius) return glm::vec3(0.f);
  const glm::vec3 direction = distance > 1e-6f ? offset / distance : glm::vec3(0.f, 1.f, 0.f);
  // With force 100, radius 10 and distance 4, the push is 100 * (1 - 0.4) = 60.
  return direction * (force * (1.f - distance / radius));
}

}  // namespace gf::engine
