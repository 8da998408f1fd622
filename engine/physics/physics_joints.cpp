// Joints: Bullet hinge, cone-twist and fixed constraints between two bodies, or a body and the world.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/physics_log.h"
#include "engine/physics/physics_world_impl.h"

namespace gf::engine {
namespace {

constexpr float kDegToRad = 0.01745329251994329577f;
constexpr int kJointSolverIterations = 30;

// Generation 0 never names a live slot, so skip it when the counter wraps.
uint32_t NextGeneration(uint32_t generation) {
  return generation + 1 == 0 ? 1 : generation + 1;
}

bool IsFinite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

const char* KindName(JointKind kind) {
  switch (kind) {
    case JointKind::Hinge:
      return "hinge joint";
    case JointKind::ConeTwist:
      return "cone-twist joint";
    case JointKind::Fixed:
      return "fixed joint";
  }
  return "joint";
}

// Any unit vector perpendicular to `v`.
btVector3 Perpendicular(const btVector3& v) {
  const btVector3 other = std::abs(v.y()) < 0.9f ? btVector3(0, 1, 0) : btVector3(0, 0, 1);
  return v.cross(other).normalized();
}

// The joint's frame in world space. Bullet turns hinges about the frame's z axis and twists cone
// joints about its x axis (swing 1 turns that axis towards y, swing 2 towards z).
btTransform WorldFrame(const JointDef& def) {
  const btVector3 axis = ToBt(def.axis).normalized();
  btVector3 x, y, z;
  if (def.kind == JointKind::Hinge) {
    z = axis;
    x = Perpendicular(z);
    y = z.cross(x);
  } else {
    x = axis;
    btVector3 swing = ToBt(def.swingAxis);
    swing -= x * swing.dot(x);  // keep only the part across the axis
    y = swing.length2() > 1e-8f ? swing.normalized() : Perpendicular(x);
    z = x.cross(y);
  }
  const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  return btTransform(basis, ToBt(def.anchor));
}

// Empty when the definition is usable, else what is wrong with it.
std::string Check(const PhysicsWorld::Impl& impl, const JointDef& def) {
  const BodySlot* a = impl.FindBody(def.bodyA);
  if (!a) return "body A does not exist";
  if (a->type == BodyType::Static) return "body A is static; a joint needs a moving body A";
  if (def.bodyB.IsValid() && !impl.FindBody(def.bodyB)) return "body B does not exist";
  if (def.bodyB == def.bodyA) return "body A and body B are the same body";
  if (!IsFinite(def.anchor)) return "anchor is not a finite point";
  if (def.kind != JointKind::Fixed && !(glm::length(def.axis) > 1e-6f)) return "axis must not be zero";
  if (!IsFinite(def.axis) || !IsFinite(def.swingAxis)) return "axis is not finite";
  const auto inRange = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
  if (def.kind == JointKind::Hinge) {
    if (!inRange(def.lowerLimit, -180.f, 180.f) || !inRange(def.upperLimit, -180.f, 180.f))
      return "limits must lie within -180..180 degrees, got " + std::to_string(def.lowerLimit) + ".." +
             std::to_string(def.upperLimit);
    if (def.lowerLimit > def.upperLimit)
      return "lower limit " + std::to_string(def.lowerLimit) + " is above upper limit " +
             std::to_string(def.upperLimit);
  }
  if (def.kind == JointKind::ConeTwist) {
    for (float limit : {def.swingLimit1, def.swingLimit2, def.twistLimit})
      if (!inRange(limit, 0.f, 180.f)) return "swing and twist limits must lie within 0..180 degrees";
  }
  return {};
}

// The rigid body Bullet joins for `id`: the body's own, or the shared fixed body for the world.
btRigidBody& RigidOf(PhysicsWorld::Impl& impl, BodyId id) {
  BodySlot* body = impl.FindBody(id);
  return body && body->rigid ? *body->rigid : btTypedConstraint::getFixedBody();
}

// A frame given in a body's own frame, as Bullet wants it: in the body's centre-of-mass frame.
// For a static body (or none), Bullet's fixed body stands at the world origin: the frame in world space.
btTransform InRigidFrame(const PhysicsWorld::Impl& impl, BodyId id, const btTransform& frame) {
  const BodySlot* body = impl.FindBody(id);
  if (!body) return frame;
  if (!body->rigid) return impl.BodyFrame(*body) * frame;
  return btTransform(btQuaternion::getIdentity(), -body->centreOfMassLocal) * frame;
}

void BuildConstraint(PhysicsWorld::Impl& impl, JointSlot& joint) {
  if (joint.constraint) {
    impl.world->removeConstraint(joint.constraint.get());
    joint.constraint.reset();
  }
  const JointDef& def = joint.def;
  btRigidBody& a = RigidOf(impl, def.bodyA);
  btRigidBody& b = RigidOf(impl, def.bodyB);
  const btTransform frameA = InRigidFrame(impl, def.bodyA, joint.frameInA);
  const btTransform frameB = InRigidFrame(impl, def.bodyB, joint.frameInB);
  switch (def.kind) {
    case JointKind::Hinge: {
      auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA, frameB, false);
      hinge->setLimit(def.lowerLimit * kDegToRad, def.upperLimit * kDegToRad, 1.f);
      joint.constraint = std::move(hinge);
      break;
    }
    case JointKind::ConeTwist: {
      auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
      cone->setLimit(def.swingLimit1 * kDegToRad, def.swingLimit2 * kDegToRad, def.twistLimit * kDegToRad);
      joint.constraint = std::move(cone);
      break;
    }
    case JointKind::Fixed:
      joint.constraint = std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
      break;
  }
  // Chains of joints (a limb hanging from a torso) converge slowly; more passes for joints only
  // keep a limb near its limits without slowing the rest of the world.
  joint.constraint->setOverrideNumSolverIterations(kJointSolverIterations);
  impl.world->addConstraint(joint.constraint.get(), !def.collideConnected);
}

bool Holds(const JointSlot& joint, uint32_t bodySlot) {
  return joint.alive && ((joint.def.bodyA.index == bodySlot) ||
                         (joint.def.bodyB.IsValid() && joint.def.bodyB.index == bodySlot));
}

}  // namespace

JointSlot* PhysicsWorld::Impl::FindJoint(JointId id) {
  if (!id.IsValid() || id.index >= joints.size()) return nullptr;
  JointSlot& slot = joints[id.index];
  return slot.alive && slot.generation == id.generation ? &slot : nullptr;
}
const JointSlot* PhysicsWorld::Impl::FindJoint(JointId id) const {
  return const_cast<Impl*>(this)->FindJoint(id);
}

void PhysicsWorld::Impl::RefreshJointsOf(uint32_t bodySlot) {
  for (JointSlot& joint : joints)
    if (Holds(joint, bodySlot)) BuildConstraint(*this, joint);
}

void PhysicsWorld::Impl::RemoveJointsOf(uint32_t bodySlot) {
  for (uint32_t i = 0; i < joints.size(); ++i)
    if (Holds(joints[i], bodySlot)) {
      JointSlot& joint = joints[i];
      const JointId id{i, joint.generation};
      world->removeConstraint(joint.constraint.get());
      joint.constraint.reset();
      joint.alive = false;
      joint.generation = NextGeneration(id.generation);
      freeJoints.push_back(i);
    }
}

void PhysicsWorld::Impl::RemoveAllJoints() {
  for (JointSlot& joint : joints)
    if (joint.constraint) world->removeConstraint(joint.constraint.get());
  joints.clear();
}

JointId PhysicsWorld::CreateJoint(const JointDef& def) {
  if (const std::string error = Check(*impl_, def); !error.empty()) {
    LogPhysics(impl_->log, std::string(KindName(def.kind)) + ": " + error);
    return {};
  }
  uint32_t slot;
  if (!impl_->freeJoints.empty()) {
    slot = impl_->freeJoints.back();
    impl_->freeJoints.pop_back();
  } else {
    slot = static_cast<uint32_t>(impl_->joints.size());
    impl_->joints.emplace_back();
    impl_->MakeRoomForJoints();
  }
  JointSlot& joint = impl_->joints[slot];
  joint.alive = true;
  joint.def = def;
  BodySlot& a = impl_->bodies[def.bodyA.index];
  BodySlot* b = impl_->FindBody(def.bodyB);
  const btTransform frame = WorldFrame(def);
  joint.frameInA = impl_->BodyFrame(a).inverse() * frame;
  joint.frameInB = b ? impl_->BodyFrame(*b).inverse() * frame : frame;
  BuildConstraint(*impl_, joint);

  BodySlot* moving = b && b->rigid ? b : nullptr;
  if (!def.collideConnected && moving) {
    // A pair that already touched keeps its contact points until dropped here.
    btBroadphaseProxy* pa = a.rigid->getBroadphaseHandle();
    btBroadphaseProxy* pb = moving->rigid->getBroadphaseHandle();
    if (pa && pb) impl_->world->getPairCache()->removeOverlappingPair(pa, pb, impl_->dispatcher.get());
  }
  impl_->Wake(a);
  if (moving) impl_->Wake(*moving);
  return {slot, joint.generation};
}

void PhysicsWorld::RemoveJoint(JointId id) {
  JointSlot* joint = impl_->FindJoint(id);
  if (!joint) return;
  impl_->world->removeConstraint(joint->constraint.get());
  joint->constraint.reset();
  joint->alive = false;
  joint->generation = NextGeneration(joint->generation);
  impl_->freeJoints.push_back(id.index);
  if (BodySlot* a = impl_->FindBody(joint->def.bodyA)) impl_->Wake(*a);
  if (BodySlot* b = impl_->FindBody(joint->def.bodyB)) impl_->Wake(*b);
}

bool PhysicsWorld::IsAlive(JointId id) const {
  return impl_->FindJoint(id) != nullptr;
}

bool PhysicsWorld::HasJoints(BodyId body) const {
  if (!impl_->FindBody(body)) return false;
  for (const JointSlot& joint : impl_->joints)
    if (Holds(joint, body.index)) return true;
  return false;
}

std::vector<JointId> PhysicsWorld::GetJoints(BodyId body) const {
  std::vector<JointId> found;
  if (!impl_->FindBody(body)) return found;
  for (uint32_t i = 0; i < impl_->joints.size(); ++i)
    if (Holds(impl_->joints[i], body.index)) found.push_back({i, impl_->joints[i].generation});
  return found;
}

}  // namespace gf::engine
