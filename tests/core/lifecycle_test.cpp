// Lifecycle order on scene start and for objects made during play, activation, destruction.
#include <gtest/gtest.h>

#include "tests/core/test_support.h"

namespace gf::engine::testing {
namespace {

using Strings = std::vector<std::string>;

// The tag is set before the component is added, since a live scene runs its hooks at once.
HookRecorder* AddRecorder(SceneObject* o, const std::string& tag) {
  // Ownership moves into the object with Attach, so the returned pointer is only a handle and
  // dangles once the component is destroyed. The cast holds because the component was made here as
  // a HookRecorder.
  auto r = std::make_unique<HookRecorder>();
  r->tag = tag;
  return static_cast<HookRecorder*>(o->Attach(std::move(r)));
}

TEST(Lifecycle, SceneStartRunsCreateThenEnableForActiveObjectsThenStartForAll) {
  Engine engine{EngineConfig{.echoLog = false}};
  // The journal is shared by the recorders and outlives a test, so old entries must go before the
  // check that it is empty.
  Journal().clear();
  auto scene = std::make_unique<Scene>(&engine, "s");
  SceneObject* a = scene->CreateObjectForBuild("A");
  SceneObject* b = scene->CreateObjectForBuild("B", a);
  SceneObject* hidden = scene->CreateObjectForBuild("Hidden");
  hidden->Activate(false);
  AddRecorder(a, "a");
  AddRecorder(b, "b");
  AddRecorder(hidden, "h");
  EXPECT_TRUE(Journal().empty()) << "no hook may run while a scene is being built";
  engine.scenes().ReplaceWith(std::move(scene));
  // Each phase finishes for both objects before the next begins, parent before child, so a start
  // hook can rely on the create and enable of the other. Hidden leaves no entry.
  EXPECT_EQ(Journal(), (Strings{"a.create", "b.create", "a.enable", "b.enable", "a.start", "b.start"}));
}

TEST(Lifecycle, ObjectMadeDuringPlayStartsBeforeItsFirstUpdateInTheNextFrame) {
  LiveScene live;
  SceneObject* o = live.scene->CreateObject("New");
  auto* r = AddRecorder(o, "n");
  // Create and enable run inside Attach itself; start waits for the next frame, which then also
  // runs the first update. Updates are counted in the recorder, not written to the journal.
  EXPECT_EQ(Journal(), (Strings{"n.create", "n.enable"}));
  EXPECT_EQ(r->updates, 0);
  live.Frames(1);
  EXPECT_EQ(Journal(), (Strings{"n.create", "n.enable", "n.start"}));
  EXPECT_EQ(r->updates, 1);
}

// Adds a recorder from inside its own update, once: the pointer it keeps also serves as the guard.
// The tag comes after Attach, too late for the first hooks, which is fine because the test reads
// the update count and not the journal.
class Spawner : public Component {
  GF_COMPONENT(Spawner)
 public:
  HookRecorder* spawned = nullptr;

 protected:
  void OnFrame() override {
    if (spawned) return;
    spawned = scene().CreateObject("Spawned")->Attach<HookRecorder>();
    spawned->tag = "s";
  }
};
void Spawner::Reflect(TypeBuilder<Spawner>&) {}

TEST(Lifecycle, ComponentMadeDuringAnUpdateFirstActsInTheNextFrame) {
  LiveScene live;
  auto* spawner = live.scene->CreateObject("Spawner")->Attach<Spawner>();
  live.Frames(1);
  ASSERT_NE(spawner->spawned, nullptr);
  EXPECT_EQ(spawner->spawned->updates, 0);
  live.Frames(1);
  EXPECT_EQ(spawner->spawned->updates, 1);
}

TEST(Lifecycle, ActivatingAnObjectWhoseCreateNeverRanRunsItThen) {
  LiveScene live;
  SceneObject* o = live.scene->CreateObject("O");
  // Switched off before the recorder is added, so not even create runs. The later off and on adds
  // a disable and an enable but no second create.
  o->Activate(false);
  AddRecorder(o, "o");
  EXPECT_TRUE(Journal().empty());
  o->Activate(true);
  EXPECT_EQ(Journal(), (Strings{"o.create", "o.enable"}));
  o->Activate(false);
  o->Activate(true);
  EXPECT_EQ(Journal(), (Strings{"o.create", "o.enable", "o.disable", "o.enable"}));
}

TEST(Lifecycle, ParentDeactivationDisablesChildrenAndActiveInTreeFollows) {
  LiveScene live;
  SceneObject* parent = live.scene->CreateObject("P");
  SceneObject* child = live.scene->CreateObject("C", parent);
  auto* r = AddRecorder(child, "c");
  parent->Activate(false);
  // IsActive() is the object's own flag and survives the parent's change, while IsActiveInTree()
  // also takes in the parents.
  EXPECT_TRUE(child->IsActive());
  EXPECT_FALSE(child->IsActiveInTree());
  EXPECT_FALSE(r->IsLive());
  live.Frames(2);
  EXPECT_EQ(r->updates, 0);
  parent->Activate(true);
  EXPECT_TRUE(r->IsLive());
  EXPECT_EQ(Journal(), (Strings{"c.create", "c.enable", "c.disable", "c.enable"}));
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndRefsReadAsNone) {
  LiveScene live;
  SceneObject* parent = live.scene->CreateObject("P");
  SceneObject* child = live.scene->CreateObject("C", parent);
  AddRecorder(parent, "p");
  auto* childRecorder = AddRecorder(child, "c");
  Ref<SceneObject> childRef = child;
  Ref<HookRecorder> recorderRef = childRecorder;
  // Drops the create and enable entries so that the last check sees only the teardown.
  Journal().clear();
  live.scene->Destroy(*parent);
  EXPECT_TRUE(childRef) << "still there until the frame ends";
  live.Frames(1);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recorderRef);
  EXPECT_EQ(live.scene->roots().size(), 0u);
  // Disabling goes from parent to child, destroying from child to parent, so a child's destroy
  // hook runs before its parent's.
  EXPECT_EQ(Journal(), (Strings{"p.disable", "c.disable", "c.destroy", "p.destroy"}));
}

TEST(Lifecycle, RemovedComponentIsDisabledAndDestroyedAtTheEndOfTheFrame) {
  LiveScene live;
  SceneObject* o = live.scene->CreateObject("O");
  auto* r = AddRecorder(o, "o");
  // Lookup stops finding the component at once, but the component itself goes at the end of the
  // frame, after which r must not be used.
  o->Detach(*r);
  EXPECT_EQ(o->Find<HookRecorder>(), nullptr) << "a removed component is no longer found";
  live.Frames(1);
  EXPECT_TRUE(o->components().empty());
  EXPECT_EQ(Journal(), (Strings{"o.create", "o.enable", "o.disable", "o.destroy"}));
}

TEST(Lifecycle, DisabledComponentGetsCreateButNotEnableUntilEnabled) {
  LiveScene live;
  SceneObject* o = live.scene->CreateObject("O");
  o->Activate(false);
  auto* r = AddRecorder(o, "o");
  // Disabled while the object is still inactive, so the activation meets a component that is
  // already off and runs create alone.
  r->SetEnabled(false);
  o->Activate(true);
  EXPECT_EQ(Journal(), (Strings{"o.create"}));
  r->SetEnabled(true);
  live.Frames(1);
  EXPECT_EQ(Journal(), (Strings{"o.create", "o.enable", "o.start"}));
}

// A handler that destroys and deactivates other objects while the frame walks the components.
class Wrecker : public Component {
  GF_COMPONENT(Wrecker)
 public:
  Ref<SceneObject> victim;

 protected:
  void OnFrame() override {
    // The Ref reads as none once the victim is gone, so the body is skipped then. Destroy is
    // deferred, which lets the last line name the wrecker's own object while its update is still
    // running.
    if (SceneObject* v = victim.get()) {
      v->Activate(false);
      scene().Destroy(*v);
      scene().Destroy(object());
    }
  }
};
void Wrecker::Reflect(TypeBuilder<Wrecker>& t) {
  t.Field("victim", &Wrecker::victim);
}

TEST(Lifecycle, DestroyingOthersAndItselfDuringAnUpdateIsSafe) {
  LiveScene live;
  SceneObject* victim = live.scene->CreateObject("Victim");
  auto* vr = AddRecorder(victim, "v");
  auto* w = live.scene->CreateObject("Wrecker")->Attach<Wrecker>();
  w->victim = victim;
  // The victim was made before the wrecker and these three after it, so objects on both sides of
  // the wrecker are in the scene when it acts. Of five roots, three remain.
  for (int i = 0; i < 3; ++i) live.scene->CreateObject("Other")->Attach<HookRecorder>();
  (void)vr;
  live.Frames(3);
  EXPECT_EQ(live.scene->roots().size(), 3u);
}

TEST(Lifecycle, SceneReplacementDisablesAndDestroysEveryOldObject) {
  LiveScene live;
  AddRecorder(live.scene->CreateObject("Old"), "old");
  Journal().clear();
  // No frame is run here, so the old object's hooks must fire within ReplaceWith() itself. The new
  // scene is empty and adds no entries.
  live.engine.scenes().ReplaceWith(std::make_unique<Scene>(&live.engine, "next"));
  EXPECT_EQ(Journal(), (Strings{"old.disable", "old.destroy"}));
  EXPECT_EQ(live.engine.activeScene()->name(), "next");
}

}  // namespace
}  // namespace gf::engine::testing
