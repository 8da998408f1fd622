// World conventions: Euler order, angle ranges, LookAt, signed angles, parenting.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <utility>

#include "engine/core/math.h"
#include "tests/core/test_support.h"

namespace gf::engine::testing {
namespace {

// Compares by component with an absolute tolerance and no wrapping of angles: 359.9999 against 0
// fails although the turns nearly agree.
void ExpectVec(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerRoundTripsIntoTheZeroTo360Range) {
  const glm::vec3 cases[] = {{0, 0, 0},    {10, 20, 30}, {-10, -90, 45},
                             {80, 350, 0}, {0, 180, 0},  {30, -45, -170}};
  for (const glm::vec3& e : cases) {
    const glm::vec3 back = QuatToEuler(EulerToQuat(e));
    for (int i = 0; i < 3; ++i) {
      // The range is half open, so a full turn has to read back as 0, not 360.
      EXPECT_GE(back[i], 0.f);
      EXPECT_LT(back[i], 360.f);
    }
    // Same rotation, whatever the representation.
    const glm::quat a = EulerToQuat(e), b = EulerToQuat(back);
    // A quaternion and its negation are the same rotation, so the dot product may come out as 1 or
    // -1.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  ExpectVec(QuatToEuler(EulerToQuat({-10, -90, 45})), {350, 270, 45});
}

TEST(Math, YawTurnsForwardTowardsRightAndOrderIsZThenXThenY) {
  ExpectVec(EulerToQuat({0, 90, 0}) * kWorldForward, {1, 0, 0});
  ExpectVec(EulerToQuat({90, 0, 0}) * kWorldForward, {0, -1, 0});  // pitch down
  // z first, then x, then y: the roll must not change where forward points.
  ExpectVec(EulerToQuat({30, 60, 45}) * kWorldForward, EulerToQuat({30, 60, 0}) * kWorldForward);
}

// Straight up or down, yaw and roll turn about the same axis: the whole turn reads back as yaw, so
// the same rotation always dumps the same angles.
TEST(Math, StraightUpOrDownReadsBackWithTheTurnInYaw) {
  // Looking down, roll is taken off yaw (0 - 30 reads 330); looking up, it is added (40 + 20 reads
  // 60). A pitch of -90 itself reads as 270.
  const struct {
    glm::vec3 set, read;
  } cases[] = {{{90, 0, 0}, {90, 0, 0}},
               {{-90, 0, 0}, {270, 0, 0}},
               {{90, 30, 0}, {90, 30, 0}},
               {{90, 0, 30}, {90, 330, 0}},
               {{-90, 40, 20}, {270, 60, 0}}};
  for (const auto& c : cases) {
    const glm::vec3 back = QuatToEuler(EulerToQuat(c.set));
    ExpectVec(back, c.read);
    EXPECT_NEAR(std::abs(glm::dot(EulerToQuat(c.set), EulerToQuat(back))), 1.f, 1e-4f);
  }
}

TEST(Math, LookRotationFacesForwardAndKeepsARightAxisAlongUp) {
  ExpectVec(LookRotation({1, 0, 0}) * kWorldForward, {1, 0, 0});
  ExpectVec(LookRotation({1, 0, 0}) * kWorldUp, {0, 1, 0});
  ExpectVec(LookRotation({0, 0, -3}) * kWorldForward, {0, 0, -1});
  // Along the up axis the cross product with up has no length, and normalizing it would give NaN;
  // these two directions check that a unit right axis is still found.
  for (const glm::vec3 along : {glm::vec3(0, 1, 0), glm::vec3(0, -2, 0)}) {
    const glm::quat q = LookRotation(along);
    ExpectVec(q * kWorldForward, glm::normalize(along));
    EXPECT_NEAR(glm::length(q * kWorldRight), 1.f, 1e-4f);
    EXPECT_FALSE(std::isnan(q.w));
  }
  // A zero vector has no direction to face, so the expected answer is the identity rotation and
  // not NaN.
  const glm::quat none = LookRotation({0, 0, 0});
  EXPECT_EQ(none, glm::quat(1, 0, 0, 0));
}

TEST(Math, SignedAngleIsNegativeWhenTheCrossPointsAgainstTheAxis) {
  // Forward cross right is (0, 1, 0), along the axis, hence +90; swapping the two flips the cross
  // and the sign.
  EXPECT_NEAR(SignedAngle({0, 0, 1}, {1, 0, 0}, kWorldUp), 90.f, 1e-3f);
  EXPECT_NEAR(SignedAngle({1, 0, 0}, {0, 0, 1}, kWorldUp), -90.f, 1e-3f);
  // Opposite vectors have a zero cross product and so no sign of their own: the result must be
  // +180, not -180 or 0.
  EXPECT_NEAR(SignedAngle({1, 0, 0}, {-1, 0, 0}, kWorldUp), 180.f, 1e-3f);
}

TEST(TransformTest, ChildFollowsParentAndReparentingKeepsWorldPlacement) {
  LiveScene live;
  SceneObject* base = live.scene->CreateObject("Base");
  SceneObject* player = live.scene->CreateObject("Player", base);
  // Set before the base turns, so the child has to follow. A yaw of 90 takes +x to -z, which
  // carries (10, 2, 0) to (0, 2, -10).
  player->transform().SetLocalPosition({10, 2, 0});
  base->transform().SetEulerDegrees({0, 90, 0});
  ExpectVec(player->transform().position(), {0, 2, -10});
  ExpectVec(player->transform().forward(), {1, 0, 0});
  player->transform().SetParent(nullptr);
  ExpectVec(player->transform().position(), {0, 2, -10});
  EXPECT_EQ(live.scene->roots().size(), 2u);
  EXPECT_EQ(player->Path(), "/Player");
}

// Animators and turning guards write every frame whether or not the pose changed: a write of the
// value already there moves nothing (no new version, no change reported to the physics); a write
// of a new value moves the object and everything below it.
TEST(TransformTest, WritesOfTheSameValueMoveNothingAndNewValuesMoveTheSubtree) {
  // Counts reports of change and clears each one as it arrives, so the next write is measured from
  // a cleared state.
  struct Counter : TransformWatcher {
    int told = 0;
    void OnTransformChanged(Transform& t) override {
      ++told;
      t.ClearChanged();
    }
    void OnTransformGone(Transform&) override {}
  };
  LiveScene live;
  SceneObject* base = live.scene->CreateObject("Base");
  SceneObject* bone = live.scene->CreateObject("Bone", base);
  SceneObject* tip = live.scene->CreateObject("Tip", bone);
  // A turned and shifted base makes the world writes below go through an inverse that is not
  // trivial, where rounding can show.
  base->transform().SetPositionAndRotation({1, 2, 3}, EulerToQuat({10, 35, 0}));
  bone->transform().SetLocalPosition({0.5f, 1, 0});
  Transform& t = bone->transform();
  Counter counter;
  t.Watch(counter);
  // Each entry writes back what it reads when change is false and a different value when it is
  // true, so one loop can check them all.
  const std::pair<const char*, std::function<void(Transform&, bool)>> writes[] = {
      {"local position",
       [](Transform& x, bool change) {
         x.SetLocalPosition(x.localPosition() + glm::vec3(change ? 0.1f : 0.f));
       }},
      {"local rotation",
       [](Transform& x, bool change) {
         x.SetLocalRotation(change ? EulerToQuat({0, 5, 0}) * x.localRotation() : x.localRotation());
       }},
      {"local scale",
       [](Transform& x, bool change) { x.SetLocalScale(x.localScale() * (change ? 2.f : 1.f)); }},
      {"world position",
       [](Transform& x, bool change) {
         x.SetPosition(change ? x.position() + glm::vec3(0, 1, 0) : x.position());
       }},
      {"world rotation",
       [](Transform& x, bool change) {
         x.SetRotation(change ? EulerToQuat({0, 5, 0}) * x.rotation() : x.rotation());
       }},
      {"both",
       [](Transform& x, bool change) {
         x.SetPositionAndRotation(x.position() + glm::vec3(change ? 1.f : 0.f), x.rotation());
       }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    // A world write goes through the parent's inverse: write back what it stored, then the same again.
    write(t, false);
    // Taken after the settling write, so a difference can come only from the writes that follow.
    // The tip stands for the subtree: its own local pose is not written.
    const uint64_t version = t.version(), tipVersion = tip->transform().version();
    const int told = counter.told;
    write(t, false);
    EXPECT_EQ(t.version(), version);
    EXPECT_EQ(tip->transform().version(), tipVersion);
    EXPECT_EQ(counter.told, told);
    write(t, true);
    EXPECT_GT(t.version(), version);
    EXPECT_GT(tip->transform().version(), tipVersion);
    // One write makes one report, also when position and rotation are set together.
    EXPECT_EQ(counter.told, told + 1);
  }
  // counter is destroyed before live, so it has to stop watching while both exist; otherwise the
  // transform would be left watching a dead object as the scene is torn down.
  t.Unwatch();
}

TEST(TransformTest, LookAtFacesThePointWithWorldUp) {
  LiveScene live;
  SceneObject* o = live.scene->CreateObject("O");
  o->transform().SetPosition({5, 1, 0});
  o->transform().LookAt({0, 1, 0});
  ExpectVec(o->transform().forward(), {-1, 0, 0});
  ExpectVec(o->transform().up(), {0, 1, 0});
  // Fixes the handedness: up cross forward is right, here (0, 0, 1).
  ExpectVec(o->transform().right(), glm::cross(kWorldUp, o->transform().forward()));
}

TEST(TransformTest, LookupsInChildrenAreDepthFirstAndSkipInactiveUnlessAsked) {
  LiveScene live;
  SceneObject* root = live.scene->CreateObject("Root");
  SceneObject* a = live.scene->CreateObject("A", root);
  SceneObject* a1 = live.scene->CreateObject("A1", a);
  SceneObject* b = live.scene->CreateObject("B", root);
  auto* deep = a1->Attach<HookRecorder>();
  b->Attach<HookRecorder>();
  // A's branch is searched down to A1 before its sibling B is looked at.
  EXPECT_EQ(root->FindInChildren<HookRecorder>(), deep);
  // Only A is switched off, but A1 below it drops out of the search as well.
  a->Activate(false);
  EXPECT_EQ(root->FindInChildren<HookRecorder>(), b->Find<HookRecorder>());
  EXPECT_EQ(root->FindInChildren<HookRecorder>(true), deep);
  // The climb starts at the object itself, and finds deep although A1 is inactive through its
  // parent.
  EXPECT_EQ(a1->FindInParents<HookRecorder>(), deep);
  EXPECT_EQ(live.scene->FindComponents<HookRecorder>().size(), 1u);
  EXPECT_EQ(live.scene->FindPath("/Root/A/A1"), a1);
  EXPECT_EQ(live.scene->FindPath("Root/B"), b);
  EXPECT_EQ(live.scene->FindPath("/Root/Nope"), nullptr);
}

TEST(TransformTest, ScaleOfParentsReachesWorldPointsAndReparentingKeepsIt) {
  LiveScene live;
  SceneObject* base = live.scene->CreateObject("Base");
  SceneObject* piece = live.scene->CreateObject("Piece", base);
  base->transform().SetLocalScale({2, 3, 1});
  base->transform().SetEulerDegrees({0, 90, 0});
  piece->transform().SetLocalPosition({1, 1, 0});
  piece->transform().SetLocalScale({0.5f, 1, 4});
  // Scales multiply by axis: (2 * 0.5, 3 * 1, 1 * 4).
  ExpectVec(piece->transform().worldScale(), {1, 3, 4});
  ExpectVec(piece->transform().position(), {0, 3, -2});  // (2, 3, 0) turned a quarter right
  // Own scale, own offset, parent scale, then parent turn: (0.5, 0, 0), (1.5, 1, 0), (3, 3, 0),
  // (0, 3, -3).
  ExpectVec(piece->transform().LocalToWorldPoint({1, 0, 0}), {0, 3, -3});
  ExpectVec(piece->transform().WorldToLocalPoint({0, 3, -3}), {1, 0, 0});
  piece->transform().SetParent(nullptr);
  // With no parent left, the local scale must hold the whole world scale.
  ExpectVec(piece->transform().localScale(), {1, 3, 4});
  ExpectVec(piece->transform().position(), {0, 3, -2});
}

// A transform keeps its world rotation and inverse once asked (physics reads a whole part's pieces
// back under one parent each step): every change above it, or of its own, must give them up.
TEST(TransformTest, KeptWorldRotationAndInverseFollowEveryMoveAboveAndOfItsOwn) {
  LiveScene live;
  SceneObject* root = live.scene->CreateObject("Root");
  SceneObject* part = live.scene->CreateObject("Part", root);
  SceneObject* piece = live.scene->CreateObject("Piece", part);
  SceneObject* other = live.scene->CreateObject("Other");
  other->transform().SetPosition({-4, 1, 2});
  other->transform().SetEulerDegrees({10, -60, 5});
  part->transform().SetLocalPosition({1, 2, 3});
  part->transform().SetEulerDegrees({0, 30, 0});
  piece->transform().SetLocalPosition({0.5f, 0, -1});
  piece->transform().SetLocalEulerDegrees({20, 0, 0});
  // The changes add up: each starts from the pose the one before left, so their order matters. The
  // last entry reaches the piece only because the entry before it put the piece under Other.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"root moves",
       [&] {
         root->transform().SetLocalPosition({3, 0, -2});
       }},
      {"root turns",
       [&] {
         root->transform().SetLocalEulerDegrees({0, 45, 10});
       }},
      {"root scales",
       [&] {
         root->transform().SetLocalScale({2, 2, 2});
       }},
      {"part turns in the world",
       [&] {
         part->transform().SetRotation(EulerToQuat({5, -20, 0}));
       }},
      {"part placed",
       [&] {
         part->transform().SetPositionAndRotation({0, 4, 0}, EulerToQuat({0, 90, 30}));
       }},
      {"piece turns",
       [&] {
         piece->transform().SetLocalEulerDegrees({0, 0, 70});
       }},
      {"piece placed in the world",
       [&] {
         piece->transform().SetPositionAndRotation({2, 2, 2}, EulerToQuat({0, 10, 0}));
       }},
      {"piece moves to another parent", [&] { piece->transform().SetParent(&other->transform()); }},
      {"new parent turns",
       [&] {
         other->transform().SetLocalEulerDegrees({0, 200, 0});
       }},
  };
  const glm::vec3 point{0.3f, -1.2f, 2.5f};
  for (const auto& [what, change] : changes) {
    // Asked first, so that what is kept is from before the change.
    for (SceneObject* o : {part, piece}) {
      (void)o->transform().rotation();
      (void)o->transform().WorldToLocalPoint(point);
    }
    change();
    for (SceneObject* o : {part, piece}) {
      const Transform& t = o->transform();
      const glm::mat4& world = t.localToWorld();
      // The matrix serves as the reference for the kept rotation. A w of 0 leaves out the
      // translation, and normalizing takes out the root's scale of 2.
      const glm::vec3 forward = glm::normalize(glm::vec3(world * glm::vec4(kWorldForward, 0.f)));
      const glm::vec3 up = glm::normalize(glm::vec3(world * glm::vec4(kWorldUp, 0.f)));
      ExpectVec(t.forward(), forward);
      ExpectVec(t.up(), up);
      // The way in uses the inverse and the way out the matrix, so a stale inverse would not bring
      // the point back.
      ExpectVec(t.LocalToWorldPoint(t.WorldToLocalPoint(point)), point);
      // ExpectVec does not stop the test or know the change, so the first failure ends it here
      // with the names of the change and the object.
      if (::testing::Test::HasFailure()) FAIL() << what << ": " << o->name();
    }
  }
}

TEST(TransformTest, LookAlongKeepsWorldUpAndIgnoresAZeroDirection) {
  LiveScene live;
  SceneObject* o = live.scene->CreateObject("O");
  o->transform().LookAlong({0, 0, -3});
  ExpectVec(o->transform().forward(), {0, 0, -1});
  ExpectVec(o->transform().up(), {0, 1, 0});
  o->transform().LookAlong({0, 0, 0});
  ExpectVec(o->transform().forward(), {0, 0, -1});  // a zero direction leaves the turn as it was
  o->transform().LookAlong({0, 1, 0});              // straight up: forward is up, right stays level
  ExpectVec(o->transform().forward(), {0, 1, 0});
  EXPECT_NEAR(o->transform().right().y, 0.f, 1e-4f);
}

TEST(TransformTest, ParentLookupsClimbAndSceneSearchFollowsHierarchyOrder) {
  LiveScene live;
  SceneObject* first = live.scene->CreateObject("First");
  // Mid carries no recorder, so the search that starts from it below has to climb on to First.
  SceneObject* deep = live.scene->CreateObject("Deep", live.scene->CreateObject("Mid", first));
  SceneObject* second = live.scene->CreateObject("Second");
  // Attached in the reverse of hierarchy order, so a search by order of attachment would return
  // the wrong list.
  auto* onSecond = second->Attach<HookRecorder>();
  auto* onDeep = deep->Attach<HookRecorder>();
  auto* onFirst = first->Attach<HookRecorder>();
  EXPECT_EQ(deep->transform().parent()->object().FindInParents<HookRecorder>(), onFirst);
  EXPECT_EQ(live.scene->FindComponent<HookRecorder>(), onFirst);
  EXPECT_EQ(live.scene->FindComponents<HookRecorder>(),
            (std::vector<HookRecorder*>{onFirst, onDeep, onSecond}))
      << "parents before children, roots in order, whatever the order the components were added";
  // Takes Deep out along with First, which leaves Second as the first match.
  first->Activate(false);
  EXPECT_EQ(live.scene->FindComponent<HookRecorder>(), onSecond);
}

TEST(RandomTest, IntegersExcludeTheUpperBoundAndFloatsIncludeBoth) {
  Random r(3);
  bool sawLo = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.Range(2, 5);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 5);
    sawLo |= v == 2;
    const float f = r.Range(-1.f, 1.f);
    ASSERT_GE(f, -1.f);
    ASSERT_LE(f, 1.f);
  }
  EXPECT_TRUE(sawLo);
  // An empty range gives its lower bound.
  EXPECT_EQ(r.Range(4, 4), 4);
  Random a(9), b(9);
  // Two generators with one seed must stay in step draw by draw.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

}  // namespace
}  // namespace gf::engine::testing
