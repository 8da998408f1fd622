#pragma once
// A joint's state inside PhysicsWorld::Impl. Private to engine/physics (pulls in Bullet).
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "engine/physics/joint_def.h"

namespace gf::engine {

struct JointSlot {
  uint32_t generation = 1;
  bool alive = false;
  JointDef def;
  // The joint's frame in each body's own frame (not the centre-of-mass frame Bullet uses, which
  // moves when colliders change). For a joint to the world, frameInB is in world space.
  btTransform frameInA = btTransform::getIdentity();
  btTransform frameInB = btTransform::getIdentity();
  std::unique_ptr<btTypedConstraint> constraint;
};

}  // namespace gf::engine
