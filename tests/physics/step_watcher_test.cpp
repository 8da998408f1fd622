// The step watcher sees each step hand its bodies to Bullet and get them back, the engine's tick
// inside, and a sample of the engine's own work in Bullet's collision phase (its pair filter and
// near callback) inside too: what the heaviest level's benchmark splits the step's time by.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

class RecordingWatcher : public StepWatcher {
 public:
  void OnSimulationBegin() override { marks += "["; }
  void OnTickBegin() override { marks += "<"; }
  void OnTickEnd() override { marks += ">"; }
  void OnSimulationEnd() override { marks += "]"; }
  void OnSampledEngineWorkBegin() override {
    ++open;
    ++samples;
    insideSimulation = insideSimulation && !marks.empty() && marks.back() == '[';
  }
  void OnSampledEngineWorkEnd() override { --open; }
  std::string marks;
  int open = 0, samples = 0;
  bool insideSimulation = true;
};

TEST(StepWatcherTest, MarksEachStepItsTickAndSampledNarrowphaseWorkInOrder) {
  for (const bool shortcuts : {true, false}) {
    PhysicsWorld world;
    RecordingWatcher watcher;
    world.SetStepWatcher(&watcher);
    world.SetNarrowphaseShortcuts(shortcuts);
    AddFloor(world);
    for (int i = 0; i < 40; ++i) AddDynamicBox(world, {(i % 8) * 1.1f - 4.f, 0.5f + (i / 8) * 1.05f, 0});
    for (int step = 0; step < 10; ++step) world.Step(kStep);
    std::string expected;
    for (int step = 0; step < 10; ++step) expected += "[<>]";
    EXPECT_EQ(watcher.marks, expected);
    EXPECT_GT(watcher.samples, 0) << "a pile meets more than one pair in " << StepWatcher::kSampledEvery;
    EXPECT_EQ(watcher.open, 0) << "every sampled span ends";
    EXPECT_TRUE(watcher.insideSimulation) << "sampled spans lie inside Bullet's stepping, before the tick";
    world.SetStepWatcher(nullptr);
    world.Step(kStep);
    EXPECT_EQ(watcher.marks, expected) << "a world without its watcher tells it nothing";
  }
}

}  // namespace
}  // namespace gf::engine
