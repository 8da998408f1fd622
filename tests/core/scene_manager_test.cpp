// Scene replacement: synchronous at the end of the frame, asynchronous with progress, failures
// that keep the running scene, and the per-scene singleton rule.
#include <gtest/gtest.h>

#include "engine/core/singleton.h"
#include "tests/core/test_support.h"

namespace gf::engine::testing {
namespace {

// Builds a scene of `objects` recorders, one per Step, or fails at step `failAt`.
class CountingBuilder : public SceneBuilder {
 public:
  // The scene is made here and filled by Step. A failAt of -1 never matches built_, which counts
  // up from 0, so such a builder does not fail.
  CountingBuilder(Engine& e, std::string name, int index, int objects, int failAt)
      : scene_(std::make_unique<Scene>(&e, std::move(name), index)), objects_(objects), failAt_(failAt) {}
  float Step(std::string& error) override {
    // Checked before anything is made: with failAt 2, two calls add O0 and O1 and the third
    // reports the error. built_ then stands still, so a further call fails again.
    if (built_ == failAt_) {
      error = "broken scene";
      return 0.f;
    }
    if (built_ < objects_) scene_->CreateObjectForBuild("O" + std::to_string(built_))->Attach<HookRecorder>();
    ++built_;
    // Four objects give 0.25, 0.5, 0.75 and 1; the cap holds further calls at 1.
    return std::min(1.f, static_cast<float>(built_) / static_cast<float>(objects_));
  }
  // Ownership leaves with the scene and scene_ is null afterwards, so Step must not add objects
  // after this.
  std::unique_ptr<Scene> TakeScene() override { return std::move(scene_); }

 private:
  std::unique_ptr<Scene> scene_;
  int objects_, failAt_, built_ = 0;
};

class Keeper : public Component {
  GF_COMPONENT(Keeper)
 public:
  // Static, so it outlives each scene; the singleton test relies on it reading empty once its
  // holder is destroyed.
  static inline Ref<Keeper> instance;

 protected:
  void OnCreate() override { ClaimInstance(instance, this); }
};
void Keeper::Reflect(TypeBuilder<Keeper>&) {}

struct SceneManagerFixture : ::testing::Test {
  LiveScene live;
  SceneManager& scenes = live.engine.scenes();
  int failAt = -1;
  SceneManagerFixture() {
    scenes.SetBuildList({{"zero", "a"}, {"one", "b"}, {"two", "c"}});
    // The lambda reads failAt through this when a builder is made, so a test can set it after the
    // fixture is constructed but before it asks for a load.
    scenes.SetBuilderFactory([this](Engine& e, const SceneEntry& entry, int index) {
      return std::make_unique<CountingBuilder>(e, entry.name, index, 4, failAt);
    });
  }
};

TEST_F(SceneManagerFixture, SynchronousLoadReplacesAtTheEndOfTheFrame) {
  ASSERT_TRUE(scenes.LoadScene(1));
  EXPECT_EQ(live.engine.activeScene()->name(), "test") << "nothing changes in the middle of a frame";
  live.Frames(1);
  EXPECT_EQ(live.engine.activeScene()->name(), "one");
  EXPECT_EQ(scenes.activeBuildIndex(), 1);
  EXPECT_EQ(live.engine.activeScene()->roots().size(), 4u);
}

TEST_F(SceneManagerFixture, AsynchronousLoadReportsRisingProgressAndReplacesAtOne) {
  auto load = scenes.LoadSceneAsync(2);
  std::vector<float> seen;
  for (int i = 0; i < 10 && !load->isDone; ++i) {
    live.Frames(1);
    seen.push_back(load->progress);
  }
  ASSERT_TRUE(load->isDone);
  EXPECT_EQ(load->progress, 1.f);
  EXPECT_GE(seen.size(), 3u) << "a four-object scene is built over several frames";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LT(seen.front(), 1.f);
  EXPECT_EQ(live.engine.activeScene()->name(), "two");
}

TEST_F(SceneManagerFixture, FailedOrOutOfRangeLoadKeepsTheRunningScene) {
  failAt = 2;
  scenes.LoadScene(1);
  live.Frames(2);
  EXPECT_EQ(live.engine.activeScene()->name(), "test");
  EXPECT_FALSE(scenes.LoadScene(7));
  EXPECT_NE(live.engine.log().lines().back().find("outside the build"), std::string::npos);
}

TEST_F(SceneManagerFixture, SingletonIsClaimedAgainInTheNextScene) {
  auto* first = live.scene->CreateObject("K1")->Attach<Keeper>();
  auto* second = live.scene->CreateObject("K2")->Attach<Keeper>();
  EXPECT_EQ(Keeper::instance.get(), first);
  (void)second;
  scenes.LoadScene(0);
  live.Frames(1);
  EXPECT_FALSE(Keeper::instance) << "the old scene is gone";
  // live.scene still points at the replaced scene, so the new one is reached through the engine.
  auto* next = live.engine.activeScene()->CreateObject("K")->Attach<Keeper>();
  EXPECT_EQ(Keeper::instance.get(), next);
}

struct StepCounter : Component {
  GF_COMPONENT(StepCounter)
 public:
  int fixed = 0;

 protected:
  void OnPhysicsStep() override { ++fixed; }
};
void StepCounter::Reflect(TypeBuilder<StepCounter>&) {}

TEST(Frame, FixedStepsFollowScaledTimeAndStopAtTimeScaleZero) {
  LiveScene live;
  auto* c = live.scene->CreateObject("C")->Attach<StepCounter>();
  live.Frames(1);  // starts it
  // Steps run by the starting frame are left out, so the totals below count from zero.
  c->fixed = 0;
  live.Frames(60);  // one second: 50 steps of 0.02 s
  EXPECT_EQ(c->fixed, 50);
  live.engine.time().timeScale = 0.f;
  live.Frames(60);
  EXPECT_EQ(c->fixed, 50);
  live.engine.time().timeScale = 0.5f;
  live.Frames(60);
  // Half speed turns 60 frames into 0.5 s of scaled time: 25 more steps on top of the 50.
  EXPECT_EQ(c->fixed, 75);
  // Real time ignores the scale: 1 + 3 * 60 = 181 frames of 1/60 s.
  EXPECT_NEAR(live.engine.time().realElapsed, 3.0 + 1.0 / 60, 1e-6);
}

}  // namespace
}  // namespace gf::engine::testing
