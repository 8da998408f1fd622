// Copying objects: subtree, fields, references inside and outside, activity and hooks, placement.
#include "engine/data/object_copy.h"

#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "tests/data/data_test_support.h"

namespace gf::engine::testing {
namespace {

// The source tree for each test: Root with a Probe and Child with a Partner, plus an object
// Outside that is not copied. The references run both ways between Root and Child and also out of
// the tree, so a copy has to tell the two sorts apart.
struct CopyFixture : ::testing::Test {
  DataEngine d;
  Scene* scene = nullptr;
  SceneObject *outside = nullptr, *root = nullptr, *child = nullptr;
  Probe* probe = nullptr;
  Partner* partner = nullptr;

  void SetUp() override {
    // The scene is replaced first because the raw pointers below are into the active scene.
    d.engine.scenes().ReplaceWith(std::make_unique<Scene>(&d.engine, "copies"));
    scene = d.engine.activeScene();
    outside = scene->CreateObject("Outside");
    root = scene->CreateObject("Root");
    child = scene->CreateObject("Child", root);
    child->SetLayer(4);
    child->transform().SetLocalPosition({0, 2, 0});
    probe = root->Attach<Probe>();
    partner = child->Attach<Partner>();
    partner->value = 5;
    partner->back = probe;
    probe->label = "orig";
    probe->hiddenCounter = 9;
    probe->tint = Color(0.1f, 0.2f, 0.3f, 0.4f);
    probe->target = child;
    // One target outside the tree, one below the root and the root itself. The first test checks
    // them by index, so the order matters.
    probe->targets = {outside, child, root};
    probe->partner = partner;
    probe->main.target = child;
    probe->slots = {Slot{1, 0.5f, outside, {1}}, Slot{2, 1.f, root, {}}};
  }
};

TEST_F(CopyFixture, ReferencesInsideFollowTheCopyAndOutsideStay) {
  SceneObject* copy = CopyObject(*root, *scene);
  ASSERT_NE(copy, root);
  SceneObject* copyChild = &copy->transform().Child(0)->object();
  auto* p = copy->Find<Probe>();
  auto* q = copyChild->Find<Partner>();
  // Both components must exist before the lines below read through them.
  ASSERT_TRUE(p && q);
  EXPECT_EQ(p->label, "orig");
  EXPECT_EQ(p->hiddenCounter, 9);
  EXPECT_EQ(p->tint, probe->tint);
  EXPECT_EQ(copyChild->layer(), 4);
  EXPECT_EQ(copyChild->transform().localPosition(), glm::vec3(0, 2, 0));
  // A reference into the copied tree has to be redirected to the matching object of the copy, also
  // inside lists and nested structs. One that pointed at the original child would still look
  // valid.
  EXPECT_EQ(p->target.get(), copyChild);
  EXPECT_EQ(p->targets[0].get(), outside);
  EXPECT_EQ(p->targets[1].get(), copyChild);
  EXPECT_EQ(p->targets[2].get(), copy);
  EXPECT_EQ(p->partner.get(), q);
  EXPECT_EQ(q->back.get(), p);
  EXPECT_EQ(p->main.target.get(), copyChild);
  EXPECT_EQ(p->slots[0].target.get(), outside);
  EXPECT_EQ(p->slots[1].target.get(), copy);
  // The original is unchanged.
  EXPECT_EQ(probe->target.get(), child);
  EXPECT_EQ(partner->back.get(), probe);
}

TEST_F(CopyFixture, ActiveCopiesRunTheirHooksInactiveOnesWait) {
  SceneObject* active = CopyObject(*root, *scene);
  // The create and enable hooks have run by the time CopyObject returns; the start hook is checked
  // only after a frame.
  EXPECT_EQ(active->Find<Probe>()->created, 1);
  EXPECT_EQ(active->Find<Probe>()->enabledTimes, 1);
  d.engine.RunFrame(1.f / 60);
  EXPECT_EQ(active->Find<Probe>()->started, 1);

  // A copy takes over the inactive state of its original, and its create hook waits until the copy
  // is activated.
  root->Activate(false);
  SceneObject* sleeping = CopyObject(*root, *scene);
  EXPECT_FALSE(sleeping->IsActive());
  EXPECT_EQ(sleeping->Find<Probe>()->created, 0);
  sleeping->Activate(true);
  EXPECT_EQ(sleeping->Find<Probe>()->created, 1);

  // The object is active again but its component is disabled, which separates the two switches:
  // the copied Probe stays disabled and its enable hook does not run.
  probe->SetEnabled(false);
  root->Activate(true);
  SceneObject* disabled = CopyObject(*root, *scene);
  EXPECT_FALSE(disabled->Find<Probe>()->enabled());
  EXPECT_EQ(disabled->Find<Probe>()->enabledTimes, 0);
}

TEST_F(CopyFixture, PlacedAtAWorldPoseUnderAParent) {
  SceneObject* parent = scene->CreateObject("Parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetEulerDegrees({0, 90, 0});
  const glm::quat pose = EulerToQuat({0, 45, 0});
  // The pose is in world space, so the parent's offset of 10 and its turn of 90 degrees must not
  // show up in the copy's position and angles.
  SceneObject* copy = CopyObject(*root, *scene, parent, {1, 2, 3}, pose);
  EXPECT_EQ(copy->transform().parent(), &parent->transform());
  EXPECT_LT(glm::length(copy->transform().position() - glm::vec3(1, 2, 3)), 1e-4f);
  EXPECT_LT(glm::length(copy->transform().eulerDegrees() - glm::vec3(0, 45, 0)), 1e-3f);
  // Child sits 2 above its root, and a turn about y leaves that offset alone: (1, 2, 3) + (0, 2,
  // 0) = (1, 4, 3).
  EXPECT_LT(glm::length(copy->transform().Child(0)->position() - glm::vec3(1, 4, 3)), 1e-4f);
}

TEST_F(CopyFixture, CopiesIntoAnotherSceneKeepOutsideReferences) {
  // Template prototypes live in a holder scene: copies land in the running one.
  Scene holder(&d.engine, "holder");
  SceneObject* proto = holder.CreateObjectForBuild("Proto");
  auto* pp = proto->Attach<Probe>();
  pp->target = outside;
  // The prototype refers to itself here, and that has to become the copy, while the reference to
  // Outside crosses scenes unchanged.
  pp->targets = {proto};
  holder.FinishBuild(*proto);
  EXPECT_EQ(pp->created, 0);  // the holder never runs
  SceneObject* copy = CopyObject(*proto, *scene);
  EXPECT_EQ(&copy->scene(), scene);
  EXPECT_EQ(copy->Find<Probe>()->target.get(), outside);
  EXPECT_EQ(copy->Find<Probe>()->targets[0].get(), copy);
  EXPECT_EQ(copy->Find<Probe>()->created, 1);
}

}  // namespace
}  // namespace gf::engine::testing
