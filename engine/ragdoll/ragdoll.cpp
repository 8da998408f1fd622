#include "engine/ragdoll/ragdoll.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"

namespace gf::engine {

namespace {
constexpr float kRadToDeg = 57.29577951308232f;

JointKind ToJointKind(RagdollJointKind kind) {
  switch (kind) {
    case RagdollJointKind::Hinge:
      return JointKind::Hinge;
    case RagdollJointKind::Fixed:
      return JointKind::Fixed;
    case RagdollJointKind::ConeTwist:
      break;
  }
  return JointKind::ConeTwist;
}

// Degrees per second of the turn from `from` to `to` over `seconds`, the short way round.
glm::vec3 AngularVelocityDeg(const glm::quat& from, const glm::quat& to, float seconds) {
  glm::quat delta = glm::normalize(to * glm::inverse(from));
  if (delta.w < 0.f) delta = -delta;
  const float sinHalf = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  if (sinHalf < 1e-6f) return glm::vec3(0.f);
  const float angle = 2.f * std::atan2(sinHalf, delta.w);
  return glm::vec3(delta.x, delta.y, delta.z) / sinHalf * (angle * kRadToDeg / seconds);
}
}  // namespace

void RagdollJoint::Reflect(RecordBuilder<RagdollJoint>& t) {
  t.Field("bone", &RagdollJoint::bone);
  t.Field("connectedBone", &RagdollJoint::connectedBone);
  t.Field("kind", &RagdollJoint::kind);
  t.Field("anchor", &RagdollJoint::anchor);
  t.Field("axis", &RagdollJoint::axis);
  t.Field("swingAxis", &RagdollJoint::swingAxis);
  t.Field("lowerLimit", &RagdollJoint::lowerLimit);
  t.Field("upperLimit", &RagdollJoint::upperLimit);
  t.Field("swingLimit1", &RagdollJoint::swingLimit1);
  t.Field("swingLimit2", &RagdollJoint::swingLimit2);
  t.Field("twistLimit", &RagdollJoint::twistLimit);
}

void Ragdoll::Reflect(TypeBuilder<Ragdoll>& t) {
  t.Field("bones", &Ragdoll::bones);
  t.Field("joints", &Ragdoll::joints);
  t.Field("boneLayer", &Ragdoll::boneLayer);
  t.Field("totalMass", &Ragdoll::totalMass, kNotNegative);
  t.Field("dead", &Ragdoll::dead_, kHidden);
  t.Method("SetActiveMode", &Ragdoll::SetActiveMode);
  t.Method("SetDead", &Ragdoll::SetDead);
}

SceneObject* Ragdoll::FindBone(std::string_view name) const {
  for (const Ref<SceneObject>& bone : bones)
    if (bone && bone->name() == name) return bone.get();
  return nullptr;
}

std::vector<RigidBody*> Ragdoll::BoneBodies() const {
  std::vector<RigidBody*> bodies;
  for (const Ref<SceneObject>& bone : bones)
    if (bone)
      if (RigidBody* rb = bone->Find<RigidBody>()) bodies.push_back(rb);
  return bodies;
}

void Ragdoll::OnActivate() {
  ApplyBoneLayer();
  ApplyMode();
}

void Ragdoll::OnStart() {
  KeepOffCollidersReady();
  MakeJoints();
}

// A bone whose collider is off while the character is alive (a guard's limbs, which the upright
// body stands in for) has it built now and kept in the world, off: switching it on as the
// character dies then makes nothing in the middle of play.
void Ragdoll::KeepOffCollidersReady() {
  PhysicsSystem* physics = PhysicsSystem::Of(engine());
  if (!physics) return;
  for (const Ref<SceneObject>& bone : bones)
    if (bone)
      if (Collider* collider = bone->Find<Collider>(); collider && !collider->enabled())
        physics->BuildSwitchedOff(*collider);
}

void Ragdoll::OnPhysicsStep() {
  // Bones built after start, or bones whose bodies were remade (their object was switched off and
  // on again, which removes a body with its joints).
  if (jointsMade_ && JointsLost()) RemoveJoints();
  if (!jointsMade_) MakeJoints();
}

bool Ragdoll::JointsLost() const {
  PhysicsSystem* physics = PhysicsSystem::Of(engine());
  if (!physics) return false;
  for (JointId id : jointIds_)
    if (!physics->world().IsAlive(id)) return true;
  return false;
}

void Ragdoll::OnLateFrame() {
  if (!dead_) SamplePoses();
}

// A switched-off ragdoll still holds together; its joints go with the component or the bones.
void Ragdoll::OnDestroy() {
  RemoveJoints();
}

void Ragdoll::ApplyBoneLayer() {
  if (boneLayer.empty()) return;
  const int32_t layer = Physics::NameToLayer(engine(), boneLayer);
  if (layer < 0) {
    engine().log().Write("ragdoll: " + object().Path() + ": unknown bone layer \"" + boneLayer +
                         "\"; the bones keep their own layers");
    return;
  }
  for (const Ref<SceneObject>& bone : bones)
    if (bone) bone->SetLayer(layer);
}

void Ragdoll::ApplyMode() {
  // Over the bones themselves, not BoneBodies(): a guard going limp in play makes no list.
  for (const Ref<SceneObject>& bone : bones)
    if (bone)
      if (RigidBody* rb = bone->Find<RigidBody>()) rb->SetKinematic(!dead_);
}

void Ragdoll::SetActiveMode() {
  if (!dead_) {
    ApplyMode();  // bones added since keep in step; the pose history stays
    return;
  }
  dead_ = false;
  tracks_.clear();
  ApplyMode();
}

void Ragdoll::SetDead() {
  if (dead_) return;
  dead_ = true;
  if (!jointsMade_) MakeJoints();
  tracks_.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    RigidBody* rb = bones[i] ? bones[i]->Find<RigidBody>() : nullptr;
    if (!rb) continue;
    glm::vec3 velocity(0.f), angularVelocity(0.f);
    const BoneTrack& track = tracks_[i];
    const float seconds = static_cast<float>(track.last.time - track.previous.time);
    if (track.samples >= 2 && seconds > 0.f) {
      velocity = (track.last.position - track.previous.position) / seconds;
      angularVelocity = AngularVelocityDeg(track.previous.rotation, track.last.rotation, seconds);
    }
    rb->SetKinematic(false);
    rb->SetVelocity(velocity);
    rb->SetAngularVelocity(angularVelocity);
    rb->WakeUp();
  }
}

void Ragdoll::SamplePoses() {
  const Time& time = engine().time();
  if (!(time.frameSeconds > 0.f)) return;  // time stands still: the last motion still holds
  tracks_.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    if (!bones[i]) continue;
    BoneTrack& track = tracks_[i];
    const Transform& t = bones[i]->transform();
    track.previous = track.last;
    track.last = {t.position(), t.rotation(), time.elapsed};
    ++track.samples;
  }
}

void Ragdoll::MakeJoints() {
  PhysicsSystem* physics = PhysicsSystem::Of(engine());
  if (jointsMade_ || !physics) return;
  jointsMade_ = true;
  PhysicsWorld& world = physics->world();
  for (size_t i = 0; i < joints.size(); ++i) {
    const RagdollJoint& j = joints[i];
    const RigidBody* rb = j.bone ? j.bone->Find<RigidBody>() : nullptr;
    const RigidBody* parent = j.connectedBone ? j.connectedBone->Find<RigidBody>() : nullptr;
    if (!rb || !world.IsAlive(rb->bodyId()) ||
        (j.connectedBone && (!parent || !world.IsAlive(parent->bodyId())))) {
      engine().log().Write("ragdoll: " + object().Path() + ": joint " + std::to_string(i) +
                           " skipped: its bone or connected bone has no enabled RigidBody");
      continue;
    }
    const Transform& t = j.bone->transform();
    JointDef def;
    def.bodyA = rb->bodyId();
    def.bodyB = parent ? parent->bodyId() : BodyId{};
    def.kind = ToJointKind(j.kind);
    def.anchor = t.LocalToWorldPoint(j.anchor);
    def.axis = t.rotation() * j.axis;
    def.swingAxis = t.rotation() * j.swingAxis;
    def.lowerLimit = j.lowerLimit;
    def.upperLimit = j.upperLimit;
    def.swingLimit1 = j.swingLimit1;
    def.swingLimit2 = j.swingLimit2;
    def.twistLimit = j.twistLimit;
    const JointId id = world.CreateJoint(def);  // logs what is wrong with a bad one
    if (id.IsValid()) jointIds_.push_back(id);
  }
}

void Ragdoll::RemoveJoints() {
  if (PhysicsSystem* physics = PhysicsSystem::Of(engine()))
    for (JointId id : jointIds_) physics->world().RemoveJoint(id);
  jointIds_.clear();
  jointsMade_ = false;
}

void RegisterRagdollTypes() {
  Register<Ragdoll>();
}

}  // namespace gf::engine
