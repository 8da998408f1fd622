#pragma once
#include <glm/vec3.hpp>

namespace gf::engine {

// The radial push of an explosion on a body whose centre of mass is at `centreOfMass`. The centre is
// first lowered by `upwardsModifier` along world y, so bodies level with it are lifted too; the force
// points from that lowered centre to the body and falls off linearly, force * (1 - d / radius), to
// nothing at the radius. A body exactly at the lowered centre is pushed straight up.
glm::vec3 ExplosionForceAt(glm::vec3 centreOfMass, float force, glm::vec3 centre, float radius,
                           float upwardsModifier);

}  // namespace gf::engine
