#pragma once
// An active ragdoll: a character of box bones (child objects with a RigidBody and a BoxCollider
// each) joined by joints. While alive ("active mode") the bones are kinematic and follow the
// character's animated pose, their objects' transforms; once dead they turn dynamic with the
// velocity the pose gave them, and the character falls limp under gravity and forces.
//
// Bones and joints come from data, or from BuildDefaultBones for a character made of primitives.
// Joints are made once every bone has its body (at start at the latest); the pose at that moment
// is the joints' rest pose, so author bones in the character's neutral pose.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_range.h"
#include "engine/physics/joint_def.h"

namespace gf::engine {

class RigidBody;

enum class RagdollJointKind : int32_t { Hinge = 0, ConeTwist = 1, Fixed = 2 };
GF_ENUM_RANGE(RagdollJointKind, Hinge, Fixed)

// A bone's joint to the bone it hangs from. Anchor and axes are in the bone's local space; limits
// in degrees (see JointDef: a hinge bounds the bone's turn about the axis relative to its parent,
// a cone-twist bounds the swing of the axis and the twist about it).
struct RagdollJoint {
  GF_RECORD(RagdollJoint)
  Ref<SceneObject> bone;
  Ref<SceneObject> connectedBone;  // none pins the bone to the world
  RagdollJointKind kind = RagdollJointKind::ConeTwist;
  glm::vec3 anchor{0.f};
  glm::vec3 axis{0.f, 1.f, 0.f};
  glm::vec3 swingAxis{0.f};  // zero picks one
  float lowerLimit = -45.f;
  float upperLimit = 45.f;
  float swingLimit1 = 45.f;
  float swingLimit2 = 45.f;
  float twistLimit = 20.f;
};

class Ragdoll : public Component {
  GF_COMPONENT(Ragdoll)
 public:
  std::vector<Ref<SceneObject>> bones;
  std::vector<RagdollJoint> joints;
  std::string boneLayer;   // layer name for every bone; empty keeps the bones' own layers
  float totalMass = 70.f;  // kilograms shared out by BuildDefaultBones

  // Builds hips, spine, head, upper and lower arms and legs (".L"/".R") under this object for a
  // character `height` units tall standing on its origin, facing +z, with human joint limits.
  // False (and one log line) when the height is not positive or the ragdoll already has bones.
  bool BuildDefaultBones(float height);

  // Bones kinematic, following their transforms. Calling it while already active changes nothing.
  void SetActiveMode();
  // Bones dynamic, keeping the velocity of their last two poses: the character goes limp.
  void SetDead();
  bool isDead() const { return dead_; }

  // The bone object of that name, or none.
  SceneObject* FindBone(std::string_view name) const;
  // Every bone's rigid body, in bone order (skipping bones without one).
  std::vector<RigidBody*> BoneBodies() const;

 protected:
  void OnActivate() override;
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnLateFrame() override;
  void OnDestroy() override;

 private:
  struct PoseSample {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    double time = 0.0;
  };
  struct BoneTrack {
    PoseSample previous, last;
    int samples = 0;
  };

  void ApplyBoneLayer();
  void ApplyMode();
  void KeepOffCollidersReady();
  void MakeJoints();
  void RemoveJoints();
  bool JointsLost() const;
  void SamplePoses();

  bool dead_ = false;
  std::vector<BoneTrack> tracks_;  // by bone index
  std::vector<JointId> jointIds_;
  bool jointsMade_ = false;
};

// Makes the ragdoll types known to scene loading.
void RegisterRagdollTypes();

}  // namespace gf::engine
