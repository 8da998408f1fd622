// The default skeleton for a character made of primitives: eleven box bones in human proportions.
#include <array>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ragdoll/ragdoll.h"

namespace gf::engine {

namespace {

// All in fractions of the height, in the character's own space (feet at the origin, facing +z).
struct BoneDef {
  const char* name;
  int parent;  // index into the table, -1 for the character itself
  glm::vec3 centre;
  glm::vec3 size;
  float massShare;
  RagdollJointKind kind;
  glm::vec3 anchor;             // where it meets its parent
  glm::vec3 axis;               // hinge axis, or the cone's middle (along the bone, away from the parent)
  float lower, upper;           // hinge
  float swing1, swing2, twist;  // cone, swing 1 towards +z (forward)
};

constexpr float kArmX = 0.15f;
constexpr float kLegX = 0.055f;

// The elbow bends the forearm forwards: a negative turn about +x (which would swing a hanging
// forearm backwards). The knee bends the shin backwards: a positive turn about +x.
// clang-format off
const std::array<BoneDef, 11> kBones{{
  //  name        parent  centre                size                    mass   kind                         anchor                 axis        hinge      swing1, swing2, twist
  {"Hips",        -1, {0, 0.52f, 0},       {0.18f, 0.10f, 0.11f}, 0.20f, RagdollJointKind::Fixed,     {},                    {},         0, 0,      0, 0, 0},
  {"Spine",        0, {0, 0.695f, 0},      {0.20f, 0.25f, 0.12f}, 0.30f, RagdollJointKind::ConeTwist, {0, 0.57f, 0},         {0, 1, 0},  0, 0,      30, 25, 20},
  {"Head",         1, {0, 0.91f, 0},       {0.11f, 0.14f, 0.12f}, 0.08f, RagdollJointKind::ConeTwist, {0, 0.83f, 0},         {0, 1, 0},  0, 0,      40, 30, 45},
  {"UpperArm.L",   1, {-kArmX, 0.71f, 0},  {0.06f, 0.18f, 0.06f}, 0.03f, RagdollJointKind::ConeTwist, {-kArmX, 0.80f, 0},    {0, -1, 0}, 0, 0,      80, 80, 45},
  {"LowerArm.L",   3, {-kArmX, 0.53f, 0},  {0.05f, 0.18f, 0.05f}, 0.02f, RagdollJointKind::Hinge,     {-kArmX, 0.62f, 0},    {1, 0, 0},  -140, 0,   0, 0, 0},
  {"UpperArm.R",   1, {kArmX, 0.71f, 0},   {0.06f, 0.18f, 0.06f}, 0.03f, RagdollJointKind::ConeTwist, {kArmX, 0.80f, 0},     {0, -1, 0}, 0, 0,      80, 80, 45},
  {"LowerArm.R",   5, {kArmX, 0.53f, 0},   {0.05f, 0.18f, 0.05f}, 0.02f, RagdollJointKind::Hinge,     {kArmX, 0.62f, 0},     {1, 0, 0},  -140, 0,   0, 0, 0},
  {"UpperLeg.L",   0, {-kLegX, 0.365f, 0}, {0.08f, 0.20f, 0.08f}, 0.10f, RagdollJointKind::ConeTwist, {-kLegX, 0.47f, 0},    {0, -1, 0}, 0, 0,      70, 35, 20},
  {"LowerLeg.L",   7, {-kLegX, 0.135f, 0}, {0.07f, 0.24f, 0.07f}, 0.06f, RagdollJointKind::Hinge,     {-kLegX, 0.26f, 0},    {1, 0, 0},  0, 130,    0, 0, 0},
  {"UpperLeg.R",   0, {kLegX, 0.365f, 0},  {0.08f, 0.20f, 0.08f}, 0.10f, RagdollJointKind::ConeTwist, {kLegX, 0.47f, 0},     {0, -1, 0}, 0, 0,      70, 35, 20},
  {"LowerLeg.R",   9, {kLegX, 0.135f, 0},  {0.07f, 0.24f, 0.07f}, 0.06f, RagdollJointKind::Hinge,     {kLegX, 0.26f, 0},     {1, 0, 0},  0, 130,    0, 0, 0},
}};
// clang-format on

}  // namespace

bool Ragdoll::BuildDefaultBones(float height) {
  if (!(height > 0.f)) {
    engine().log().Write("ragdoll: " + object().Path() + ": BuildDefaultBones needs a positive height, got " +
                         std::to_string(height));
    return false;
  }
  if (!bones.empty()) {
    engine().log().Write("ragdoll: " + object().Path() + ": already has bones; BuildDefaultBones left them");
    return false;
  }
  std::vector<SceneObject*> made;
  for (const BoneDef& def : kBones) {
    SceneObject* parent = def.parent < 0 ? &object() : made[def.parent];
    SceneObject* bone = scene().CreateObject(def.name, parent);
    const glm::vec3 parentCentre = def.parent < 0 ? glm::vec3(0.f) : kBones[def.parent].centre;
    bone->transform().SetLocalPosition((def.centre - parentCentre) * height);
    auto* rb = bone->Attach<RigidBody>();
    rb->SetMass(totalMass > 0.f ? totalMass * def.massShare : def.massShare);
    rb->SetKinematic(!isDead());
    bone->Attach<BoxCollider>()->SetSize(def.size * height);
    made.push_back(bone);
    bones.emplace_back(bone);

    if (def.parent < 0) continue;  // the hips carry the rest
    RagdollJoint joint;
    joint.bone = bone;
    joint.connectedBone = parent;
    joint.kind = def.kind;
    joint.anchor = (def.anchor - def.centre) * height;  // bones start unrotated under the character
    joint.axis = def.axis;
    joint.swingAxis = def.kind == RagdollJointKind::ConeTwist ? glm::vec3(0, 0, 1) : glm::vec3(0.f);
    joint.lowerLimit = def.lower;
    joint.upperLimit = def.upper;
    joint.swingLimit1 = def.swing1;
    joint.swingLimit2 = def.swing2;
    joint.twistLimit = def.twist;
    joints.push_back(joint);
  }
  ApplyBoneLayer();
  if (IsLive()) {
    RemoveJoints();
    MakeJoints();
  }
  return true;
}

}  // namespace gf::engine
