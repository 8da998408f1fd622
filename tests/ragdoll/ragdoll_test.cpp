// The active ragdoll: bones follow the pose while alive, fall limp with their motion once dead.
#include "engine/ragdoll/ragdoll.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/data/layer_file.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "tests/core/test_support.h"

namespace gf::engine {
namespace {

constexpr float kHeight = 1.8f;

// Walks its object along `velocity`, and kills the ragdoll from a fixed step when asked, the way
// a bullet's hit does.
class Walker : public Component {
  // The macro goes with the Reflect defined below the class. That body is empty, so neither public
  // field is registered there, and tests set them directly in code.
  GF_COMPONENT(Walker)
 public:
  glm::vec3 velocity{0.f};
  bool killAtNextStep = false;

 protected:
  // Moves the whole object, and the bones parented under it, by velocity times frame time. At 3
  // units per second and 60 frames per second that is 0.05 per frame.
  void OnFrame() override {
    transform().SetPosition(transform().position() + velocity * engine().time().frameSeconds);
  }
  void OnPhysicsStep() override {
    if (!killAtNextStep) return;
    // Cleared before the kill so that one request causes one death, however many fixed steps
    // follow.
    killAtNextStep = false;
    // Stops the object itself, so any sideways travel after death must come from the bodies' own
    // velocity and not from a moving parent.
    velocity = glm::vec3(0.f);
    auto* ragdoll = object().Find<Ragdoll>();
    // The walker must sit on the ragdoll's own object, since Find's result is used unchecked.
    // Going active again just before dying must not lose the velocity the bones had gathered.
    ragdoll->SetActiveMode();  // the enemy's death sets both, in this order
    ragdoll->SetDead();
  }
};
void Walker::Reflect(TypeBuilder<Walker>&) {}

// Fixture shared by these tests: a live scene with physics running in it. The live member has to
// be declared before physics, because members are initialised in order and the physics system is
// added to its engine.
struct RagdollScene : ::testing::Test {
  testing::LiveScene live;
  PhysicsSystem* physics = live.engine.AddSystem(std::make_unique<PhysicsSystem>(
      PhysicsWorldDef{.layers = *LoadLayerTable(GF_ASSET_DIR "/layers.json")}));

  // Builds a standing character whose root, at the given point, is level with its feet. The build
  // is checked with EXPECT because ASSERT needs a function that returns void.
  Ragdoll* Character(glm::vec3 at = {0, 0, 0}) {
    SceneObject* enemy = live.scene->CreateObject("Enemy");
    enemy->transform().SetPosition(at);
    auto* ragdoll = enemy->Attach<Ragdoll>();
    EXPECT_TRUE(ragdoll->BuildDefaultBones(kHeight));
    return ragdoll;
  }
  void Floor() {
    SceneObject* floor = live.scene->CreateObject("Floor");
    // The slab is one unit thick and centred at -0.5, so its top lies at y = 0, where a default
    // character stands.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->Attach<BoxCollider>()->SetSize({40, 1, 40});
  }
  // Reads the pose held by the physics world, not the one in the Transform, so that a test can
  // compare the two. The bone must have a RigidBody.
  Pose BodyPose(const SceneObject& bone) {
    return physics->world().GetPose(bone.Find<RigidBody>()->bodyId());
  }
  // Where each joint's anchor sits as seen from the bone and from the bone it hangs from.
  std::vector<std::pair<glm::vec3, glm::vec3>> RecordAnchors(const Ragdoll& r) {
    std::vector<std::pair<glm::vec3, glm::vec3>> anchors;
    // Each joint needs a connectedBone here, so a joint pinned to the world cannot be recorded.
    for (const RagdollJoint& j : r.joints) {
      const glm::vec3 world = j.bone->transform().LocalToWorldPoint(j.anchor);
      anchors.push_back({j.anchor, j.connectedBone->transform().WorldToLocalPoint(world)});
    }
    return anchors;
  }
  // Carries both recorded points of a joint back to world space and returns the largest distance
  // between them. They coincide when recorded, so a later gap is how far the joint has pulled
  // apart. Pairs are matched by index, so the joints must be the same and in the same order as
  // when recorded.
  float WorstAnchorGap(const Ragdoll& r, const std::vector<std::pair<glm::vec3, glm::vec3>>& anchors) {
    float worst = 0.f;
    for (size_t i = 0; i < r.joints.size(); ++i) {
      const glm::vec3 fromBone = r.joints[i].bone->transform().LocalToWorldPoint(anchors[i].first);
      const glm::vec3 fromParent =
          r.joints[i].connectedBone->transform().LocalToWorldPoint(anchors[i].second);
      worst = std::max(worst, glm::distance(fromBone, fromParent));
    }
    return worst;
  }
};

TEST_F(RagdollScene, DefaultBonesMakeAJointedHumanOnTheBoneLayer) {
  Ragdoll* ragdoll = Character();
  ragdoll->boneLayer = "Enemy";
  live.Frames(2);
  ragdoll->SetActiveMode();
  EXPECT_EQ(ragdoll->bones.size(), 11u);
  // Eleven bones linked as one tree need ten joints, one fewer than the bones.
  EXPECT_EQ(ragdoll->joints.size(), 10u);
  for (const char* name : {"Hips", "Spine", "Head", "UpperArm.L", "LowerArm.L", "UpperArm.R", "LowerArm.R",
                           "UpperLeg.L", "LowerLeg.L", "UpperLeg.R", "LowerLeg.R"}) {
    SceneObject* bone = ragdoll->FindBone(name);
    // ASSERT rather than EXPECT, because the lines after it dereference the bone.
    ASSERT_NE(bone, nullptr) << name;
    EXPECT_NE(bone->Find<BoxCollider>(), nullptr) << name;
    EXPECT_TRUE(bone->Find<RigidBody>()->kinematic) << name;
    // With ten joints for eleven bones, at least one bone has no joint of its own. It passes only
    // because the query also finds joints in which the body is the connected one.
    EXPECT_FALSE(physics->world().GetJoints(bone->Find<RigidBody>()->bodyId()).empty())
        << name << " is joined";
  }
  // With a height of 1.8 the head must be above 1.53 and the lower leg below 0.36.
  EXPECT_GT(ragdoll->FindBone("Head")->transform().position().y, 0.85f * kHeight);
  EXPECT_LT(ragdoll->FindBone("LowerLeg.L")->transform().position().y, 0.2f * kHeight);
  EXPECT_FALSE(ragdoll->isDead());
}

TEST_F(RagdollScene, BoneLayerByNameAndItsErrors) {
  Ragdoll* ragdoll = Character();
  ragdoll->boneLayer = "Enemy";
  // Setting the name alone is not relied on: switching the component off and on is what makes it
  // read the name and put the bones on that layer.
  ragdoll->SetEnabled(false);
  ragdoll->SetEnabled(true);  // applied when enabled
  for (const Ref<SceneObject>& bone : ragdoll->bones) EXPECT_EQ(bone->layer(), 9);

  ragdoll->boneLayer = "NoSuchLayer";
  ragdoll->SetEnabled(false);
  ragdoll->SetEnabled(true);
  // The 9 comes from the earlier, valid name, so a failed lookup must not reset the bones to some
  // default layer.
  EXPECT_EQ(ragdoll->bones[0]->layer(), 9) << "an unknown name leaves the layers";
  const auto& lines = live.engine.log().lines();
  // The "/Enemy" in the message is the path of the object, which happens to share its name with
  // the layer.
  EXPECT_NE(lines.back().find("ragdoll: /Enemy: unknown bone layer \"NoSuchLayer\""), std::string::npos)
      << lines.back();

  EXPECT_FALSE(ragdoll->BuildDefaultBones(kHeight)) << "bones already built";
  SceneObject* other = live.scene->CreateObject("Other");
  // A height of zero is refused too, on a fresh ragdoll without bones, so the cause cannot be the
  // one tested just before.
  EXPECT_FALSE(other->Attach<Ragdoll>()->BuildDefaultBones(0.f));
  EXPECT_NE(live.engine.log().lines().back().find("positive height"), std::string::npos);
}

TEST_F(RagdollScene, ActiveBonesFollowAMovedPoseExactlyAndIgnoreGravity) {
  Ragdoll* ragdoll = Character({0, 3, 0});  // in the air: gravity would pull dynamic bones down
  // Half a second of free fall would drop the bones by more than a unit, far beyond the 1e-4
  // tolerance below.
  live.Frames(30);
  SceneObject* hips = ragdoll->FindBone("Hips");
  // The hips are built at 0.52 of the height, which is 0.936 above the root, so 3.936 here.
  EXPECT_NEAR(hips->transform().position().y, 3.f + 0.52f * kHeight, 1e-4f);

  // The animator (here: code) moves the character and bends an elbow.
  ragdoll->object().transform().SetPosition({2, 3, 1});
  SceneObject* forearm = ragdoll->FindBone("LowerArm.L");
  forearm->transform().SetLocalRotation(glm::angleAxis(glm::radians(-60.f), glm::vec3(1, 0, 0)));
  live.Frames(3);
  for (const Ref<SceneObject>& bone : ragdoll->bones) {
    // The body must have arrived where the Transform is, for the moved root and the bent elbow
    // alike.
    const Pose pose = BodyPose(*bone);
    EXPECT_LT(glm::distance(pose.position, bone->transform().position()), 1e-4f) << bone->name();
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 0.99999 allows about half a degree of difference.
    EXPECT_GT(std::abs(glm::dot(pose.rotation, bone->transform().rotation())), 0.99999f) << bone->name();
  }
  EXPECT_NEAR(hips->transform().position().x, 2.f, 1e-4f);
  EXPECT_NEAR(hips->transform().position().y, 3.f + 0.52f * kHeight, 1e-4f);
}

TEST_F(RagdollScene, DeadRagdollFallsLimpAndComesToRestOnTheFloor) {
  Floor();
  Ragdoll* ragdoll = Character();
  live.Frames(5);
  // Recorded while the pose still holds the bones, so that the gap measured at the end shows what
  // the fall did to the joints.
  const auto anchors = RecordAnchors(*ragdoll);
  ragdoll->SetDead();
  EXPECT_TRUE(ragdoll->isDead());
  // A little shove so it does not balance on its feet.
  ragdoll->FindBone("Spine")->Find<RigidBody>()->SetVelocity({0, 0, 1.5f});
  live.Frames(300);  // five seconds
  const float hipsY = ragdoll->FindBone("Hips")->transform().position().y;
  // The hips start at 0.936 and must end below 0.36, which a character still standing or kneeling
  // upright would not reach.
  EXPECT_LT(hipsY, 0.2f * kHeight) << "lies on the floor";
  EXPECT_GT(hipsY, 0.f) << "above it";
  for (RigidBody* rb : ragdoll->BoneBodies()) {
    EXPECT_FALSE(rb->kinematic);
    // A body may still creep a little without having been put to sleep, so a very low speed counts
    // as rest too.
    EXPECT_TRUE(rb->IsSleeping() || glm::length(rb->velocity()) < 0.1f) << rb->object().name();
  }
  EXPECT_LT(WorstAnchorGap(*ragdoll, anchors), 0.03f) << "the joints still hold the bones together";
  // Elbows and knees bent only their own way (bones start unrotated, so the rest turn is zero).
  for (const RagdollJoint& j : ragdoll->joints) {
    if (j.kind != RagdollJointKind::Hinge) continue;
    // The bone's rotation as seen from the bone it hangs from, which removes the tumbling of the
    // body as a whole.
    glm::quat turn = glm::inverse(j.connectedBone->transform().rotation()) * j.bone->transform().rotation();
    if (turn.w < 0.f) turn = -turn;  // the short way round
    // Takes the signed turn about the hinge axis out of the quaternion. For 60 degrees the vector
    // part along the axis is 0.5 and w is 0.866, and twice their atan2 gives 60 again. The limits
    // are in degrees, so the result is converted, and 8 degrees of overshoot are tolerated.
    const float angle =
        glm::degrees(2.f * std::atan2(glm::dot(glm::vec3(turn.x, turn.y, turn.z), j.axis), turn.w));
    EXPECT_GE(angle, j.lowerLimit - 8.f) << j.bone->name();
    EXPECT_LE(angle, j.upperLimit + 8.f) << j.bone->name();
  }
}

TEST_F(RagdollScene, DyingWhileWalkingKeepsTheWalkingVelocity) {
  Ragdoll* ragdoll = Character({0, 20, 0});  // no floor: only gravity changes the motion
  auto* walker = ragdoll->object().Attach<Walker>();
  walker->velocity = {3, 0, 0};
  live.Frames(20);
  walker->killAtNextStep = true;
  // One frame is enough for a fixed step to run and carry out the kill; the ASSERT below confirms
  // it.
  live.Frames(1);
  ASSERT_TRUE(ragdoll->isDead());
  for (RigidBody* rb : ragdoll->BoneBodies()) {
    // The bones were kinematic until this step, so their speed of 3 must come from how the pose
    // was moving them.
    EXPECT_NEAR(rb->velocity().x, 3.f, 0.05f) << rb->object().name();
    EXPECT_NEAR(rb->velocity().z, 0.f, 0.05f) << rb->object().name();
  }
  const float x = ragdoll->FindBone("Hips")->transform().position().x;
  live.Frames(30);  // half a second
  // Half a second at 3 units per second is 1.5 units.
  EXPECT_NEAR(ragdoll->FindBone("Hips")->transform().position().x - x, 1.5f, 0.1f) << "keeps moving";
  EXPECT_LT(ragdoll->FindBone("Hips")->Find<RigidBody>()->velocity().y, -3.f) << "and falls";
}

// Kills the ragdoll above it when something strikes this bone: death from inside the physics step.
class KillOnContact : public Component {
  GF_COMPONENT(KillOnContact)
 public:
  int contacts = 0;

 protected:
  // There is no guard against repeats, so each further contact makes the ragdoll active and dead
  // once more. The bone must be below the object that holds the ragdoll.
  void OnContact(const Contact&) override {
    ++contacts;
    auto* ragdoll = object().FindInParents<Ragdoll>();
    ragdoll->SetActiveMode();
    ragdoll->SetDead();
  }
};
void KillOnContact::Reflect(TypeBuilder<KillOnContact>&) {}

TEST_F(RagdollScene, DeathFromAContactInsideTheStepIsSafe) {
  Floor();
  Ragdoll* ragdoll = Character();
  SceneObject* head = ragdoll->FindBone("Head");
  auto* killer = head->Attach<KillOnContact>();
  SceneObject* ball = live.scene->CreateObject("Ball");
  // The ball starts one unit above the head and slightly to the side, and 40 frames give it time
  // to fall that far and strike.
  ball->transform().SetPosition(head->transform().position() + glm::vec3(0.05f, 1.f, 0));
  ball->Attach<SphereCollider>()->radius = 0.1f;
  ball->Attach<RigidBody>()->SetMass(5.f);
  live.Frames(40);
  EXPECT_GE(killer->contacts, 1);
  ASSERT_TRUE(ragdoll->isDead());
  // Read after the death, so the drop of half a unit is measured from wherever the head was by
  // then.
  const float headY = head->transform().position().y;
  live.Frames(120);
  EXPECT_LT(head->transform().position().y, headY - 0.5f) << "the struck character crumples";
}

TEST_F(RagdollScene, SwitchedOffAndOnTheCharacterIsJoinedAgain) {
  Ragdoll* ragdoll = Character({0, 5, 0});
  live.Frames(2);
  ragdoll->object().Activate(false);  // bodies and their joints go
  // A frame passes while the character is off, so that it is really switched off before it comes
  // back.
  live.Frames(1);
  ragdoll->object().Activate(true);
  live.Frames(2);
  for (RigidBody* rb : ragdoll->BoneBodies())
    EXPECT_FALSE(physics->world().GetJoints(rb->bodyId()).empty()) << rb->object().name();
  // Recorded after the return, so the check covers the joints made the second time.
  const auto anchors = RecordAnchors(*ragdoll);
  ragdoll->SetDead();
  live.Frames(60);
  EXPECT_LT(WorstAnchorGap(*ragdoll, anchors), 0.03f);
}

// A guard's limbs have their colliders off while it lives and on once it dies. Built off at start,
// they are only switched on at death, and the character falls as one whose colliders are made then.
TEST_F(RagdollScene, LimbCollidersOffWhileAliveWaitBuiltAndDieLikeOnesMadeAtDeath) {
  Floor();
  Ragdoll* ready = Character();
  // Switched off before the first frame, so these colliders are built in the disabled state.
  for (const Ref<SceneObject>& bone : ready->bones) bone->Find<BoxCollider>()->SetEnabled(false);
  Ragdoll* madeAtDeath = Character({10, 0, 0});
  live.Frames(2);
  for (const Ref<SceneObject>& bone : madeAtDeath->bones) {
    bone->Find<BoxCollider>()->SetEnabled(false);  // switched off after start: out of the world
    EXPECT_FALSE(physics->world().IsAlive(bone->Find<BoxCollider>()->colliderId())) << bone->name();
  }
  PhysicsWorld& world = physics->world();
  std::vector<ColliderId> kept;
  for (const Ref<SceneObject>& bone : ready->bones) {
    // The ids are kept to show later that death enabled these very colliders instead of creating
    // others.
    const ColliderId id = bone->Find<BoxCollider>()->colliderId();
    EXPECT_TRUE(world.IsAlive(id) && !world.IsEnabled(id)) << bone->name() << " waits built, off";
    kept.push_back(id);
  }
  const glm::vec3 aboveHead = ready->FindBone("Head")->transform().position() + glm::vec3(0, 0.5f, 0);
  RaycastHit hit;
  // The ray starts 0.5 above the head's centre and is 0.6 long, so it would hit the head if its
  // collider were on.
  EXPECT_FALSE(Physics::Raycast(live.engine, aboveHead, {0, -1, 0}, 0.6f, -1, hit)) << "off means off";

  for (Ragdoll* r : {ready, madeAtDeath}) {  // the enemy's death, in its order
    // Colliders come on before the ragdoll dies, and both characters get the same order and the
    // same shove, so that only the age of their colliders differs.
    for (const Ref<SceneObject>& bone : r->bones) bone->Find<BoxCollider>()->SetEnabled(true);
    r->SetActiveMode();
    r->SetDead();
    r->FindBone("Spine")->Find<RigidBody>()->SetVelocity({0, 0, 1.5f});
  }
  live.Frames(1);
  for (size_t i = 0; i < ready->bones.size(); ++i) {
    EXPECT_EQ(ready->bones[i]->Find<BoxCollider>()->colliderId(), kept[i]) << "switched on, not made again";
    EXPECT_TRUE(world.IsEnabled(kept[i]));
  }
  // Falling, before the floor's contacts make any rounding grow, both fall alike.
  live.Frames(10);
  for (size_t i = 0; i < ready->bones.size(); ++i) {
    const glm::vec3 a = ready->bones[i]->transform().position();
    // Takes away the 10 units between the two characters, so that matching bones can be compared
    // directly.
    const glm::vec3 b = madeAtDeath->bones[i]->transform().position() - glm::vec3(10, 0, 0);
    EXPECT_LT(glm::distance(a, b), 2e-3f) << ready->bones[i]->name();
  }
  live.Frames(110);
  for (const Ref<SceneObject>& bone : ready->bones)
    EXPECT_GT(bone->transform().position().y, 0.f) << bone->name() << " lies on the floor";
  EXPECT_LT(ready->FindBone("Head")->transform().position().y, 0.5f * kHeight) << "it fell";
}

TEST_F(RagdollScene, TurningPoseGivesTheBonesItsAngularVelocity) {
  Ragdoll* ragdoll = Character({0, 20, 0});
  live.Frames(2);
  Transform& root = ragdoll->object().transform();
  for (int i = 0; i < 10; ++i) {  // 90 degrees per second about y
    // Each pass sets the absolute angle, 1.5 degrees further than the last, and one frame then
    // lets the bones follow: 90 degrees per second at 60 frames per second.
    root.SetRotation(glm::angleAxis(glm::radians(90.f * (i + 1) / 60.f), glm::vec3(0, 1, 0)));
    live.Frames(1);
  }
  ragdoll->SetDead();
  RigidBody* spine = ragdoll->FindBone("Spine")->Find<RigidBody>();
  // The body's angular velocity is in degrees per second, so it is compared with 90 and not with
  // 1.57.
  EXPECT_NEAR(spine->angularVelocity().y, 90.f, 2.f);
  // The arm's centre is 0.15 of the height, or 0.27, from the axis, so its speed should be 1.571 ×
  // 0.27, about 0.42. Only the length in the ground plane is checked, as the direction changes
  // with the turn.
  RigidBody* arm = ragdoll->FindBone("UpperArm.R")->Find<RigidBody>();
  // The arm, off the axis, swings round with it: v = ω × r.
  EXPECT_NEAR(glm::length(glm::vec2(arm->velocity().x, arm->velocity().z)),
              glm::radians(90.f) * 0.15f * kHeight, 0.03f);
}

TEST_F(RagdollScene, ExplosionPushesADeadRagdollButNotALiveOne) {
  Floor();
  Ragdoll* ragdoll = Character();
  live.Frames(5);
  SceneObject* hips = ragdoll->FindBone("Hips");
  // One unit to the -x side of the hips, so a body that did react would be pushed towards +x.
  const glm::vec3 blast = hips->transform().position() + glm::vec3(-1, -0.5f, 0);
  for (RigidBody* rb : ragdoll->BoneBodies()) rb->AddExplosionForce(3000.f, blast, 5.f, 0.f);
  live.Frames(10);
  EXPECT_NEAR(hips->transform().position().x, 0.f, 1e-4f) << "kinematic bones hold the pose";

  ragdoll->SetDead();
  live.Frames(120);  // it falls and settles
  // Taken once the body has settled, as both the centre of the second blast and the start for
  // measuring the throw.
  const glm::vec3 before = hips->transform().position();
  for (RigidBody* rb : ragdoll->BoneBodies())
    rb->AddExplosionForce(3000.f, before + glm::vec3(-1, 0, 0), 5.f, 1.f);
  live.Frames(2);
  EXPECT_GT(hips->Find<RigidBody>()->velocity().x, 1.f);
  live.Frames(20);
  EXPECT_GT(hips->transform().position().x - before.x, 0.3f) << "thrown away from the blast";
}

TEST_F(RagdollScene, SetActiveModeAfterDeathMakesTheBonesFollowThePoseAgain) {
  Ragdoll* ragdoll = Character({0, 5, 0});
  live.Frames(3);
  ragdoll->SetDead();
  live.Frames(30);
  ragdoll->SetActiveMode();
  EXPECT_FALSE(ragdoll->isDead());
  SceneObject* hips = ragdoll->FindBone("Hips");
  // The fall has moved the bones away from their pose, so the hips are put back at standing height
  // by hand, as an animator would do.
  hips->transform().SetLocalPosition({0, 0.52f * kHeight, 0});
  const float y = hips->transform().position().y;
  live.Frames(30);
  EXPECT_NEAR(hips->transform().position().y, y, 1e-4f);
  for (RigidBody* rb : ragdoll->BoneBodies()) EXPECT_TRUE(rb->kinematic);
}

// Bones and joints given as data: two bones, the forearm hinged to the upper arm.
TEST_F(RagdollScene, BonesFromDataAreJoinedWithTheirLimits) {
  Floor();
  SceneObject* character = live.scene->CreateObject("Arm");
  auto* ragdoll = character->Attach<Ragdoll>();
  // Makes a bone one unit long along x, so its ends are at -0.5 and 0.5 in its own space. The
  // position is in world space even when there is a parent.
  auto bone = [&](const char* name, glm::vec3 at, SceneObject* parent, bool kinematic) {
    SceneObject* o = live.scene->CreateObject(name, parent);
    o->transform().SetPosition(at);
    o->Attach<BoxCollider>()->SetSize({1, 0.1f, 0.1f});
    auto* rb = o->Attach<RigidBody>();
    rb->SetKinematic(kinematic);
    return o;
  };
  // The upper arm spans x from 0 to 1 and the forearm from 1 to 2. Both start as dynamic, so that
  // the later check shows it is the ragdoll that makes them kinematic.
  SceneObject* upper = bone("Upper", {0.5f, 3, 0}, character, false);
  SceneObject* fore = bone("Fore", {1.5f, 3, 0}, upper, false);
  ragdoll->bones = {upper, fore};
  RagdollJoint elbow;
  elbow.bone = fore;
  elbow.connectedBone = upper;
  elbow.kind = RagdollJointKind::Hinge;
  // In the forearm's own space: its near end, which is the elbow at x = 1 in the world.
  elbow.anchor = {-0.5f, 0, 0};
  elbow.axis = {0, 0, 1};
  elbow.lowerLimit = -20.f;
  elbow.upperLimit = 20.f;
  // The connectedBone is left unset, and that is what ties this joint to the world instead of to
  // another bone.
  RagdollJoint shoulder;
  shoulder.bone = upper;
  shoulder.kind = RagdollJointKind::Fixed;  // pinned to the world
  shoulder.anchor = {-0.5f, 0, 0};
  ragdoll->joints = {elbow, shoulder};
  // The bones and joints were filled in after the component was attached, so it is switched off
  // and on to take them up.
  ragdoll->SetEnabled(false);
  ragdoll->SetEnabled(true);  // bones kinematic now
  EXPECT_TRUE(upper->Find<RigidBody>()->kinematic);
  live.Frames(3);
  ragdoll->SetDead();
  live.Frames(120);
  EXPECT_NEAR(upper->transform().position().y, 3.f, 0.02f) << "the shoulder holds";
  // The forearm's long axis as seen from the upper arm, so a slight sag at the shoulder does not
  // count as elbow bend.
  const glm::vec3 dir =
      glm::inverse(upper->transform().rotation()) * fore->transform().rotation() * glm::vec3(1, 0, 0);
  // Gravity would swing the forearm to -90 degrees, so it should stop at the lower limit of -20.
  EXPECT_NEAR(glm::degrees(std::atan2(dir.y, dir.x)), -20.f, 3.f) << "the forearm hangs at its limit";
  // A hinge about z keeps the forearm in the xy plane.
  EXPECT_NEAR(dir.z, 0.f, 1e-3f);
}

}  // namespace
}  // namespace gf::engine
