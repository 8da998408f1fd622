// Taps: a press over a collider reaches OnTap of its object's components, once per press.
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/tap_system.h"
#include "tests/core/test_support.h"

namespace gf::engine {
namespace {

// Counts the OnTap calls it receives. It can also detach another component from inside the
// handler, so that a test can change the object's component list while a tap is being delivered.
class TapCounter : public Component {
  GF_COMPONENT(TapCounter)
 public:
  int taps = 0;
  bool removeSiblingOnTap = false;
  Component* sibling = nullptr;

 protected:
  void OnTap() override {
    ++taps;
    if (removeSiblingOnTap && sibling) object().Detach(*sibling);
  }
};
void TapCounter::Reflect(TypeBuilder<TapCounter>&) {}

// Feeds one queued pointer action at the start of the next frame, as the real input sources do.
class PointerFeed : public EngineSystem {
 public:
  // One-shot action. It runs at the next begin-frame and is then cleared, so one queued press or
  // release reaches the input state in a single frame and is not repeated while later frames run.
  std::function<void(InputState&)> next;
  void OnBeginFrame(Engine& engine) override {
    if (next) next(engine.input());
    next = nullptr;
  }
};

// Queues a pointer-down and runs the one frame that delivers it. The pointer then stays down until
// Release is called, so frames run in between count as holding.
void Press(testing::LiveScene& live, PointerFeed& feed, glm::vec2 screen) {
  feed.next = [screen](InputState& input) { input.PointerDown(screen); };
  live.Frames(1);
}
void Release(testing::LiveScene& live, PointerFeed& feed) {
  feed.next = [](InputState& input) { input.PointerUp(); };
  live.Frames(1);
}

struct TapScene : ::testing::Test {
  testing::LiveScene live;
  PhysicsSystem* physics = live.engine.AddSystem(std::make_unique<PhysicsSystem>());
  TapSystem* taps = live.engine.AddSystem(std::make_unique<TapSystem>());
  PointerFeed* feed = live.engine.AddSystem(std::make_unique<PointerFeed>());  // after taps on purpose

  // The tap system finds what lies under the pointer through this screen ray, so the fixture
  // installs it before any test body runs.
  TapScene() {
    // A camera looking along +z from z = -10: 100 screen pixels per world unit.
    taps->SetScreenRay([](glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) {
      // Pixel (100, 100) becomes a ray from (1, 1, -10) along +z, which passes through objects
      // placed at x = 1, y = 1. Pixel (500, 500) starts at (5, 5, -10) and passes well beside
      // them.
      origin = {screen.x / 100.f, screen.y / 100.f, -10.f};
      direction = {0, 0, 1};
      return true;
    });
  }
  SceneObject* Box(const std::string& name, glm::vec3 pos, bool trigger = false) {
    SceneObject* o = live.scene->CreateObject(name);
    o->transform().SetPosition(pos);
    auto* box = o->Attach<BoxCollider>();
    box->SetTrigger(trigger);
    return o;
  }
  // The qualified name is needed because this member hides the free function of the same name
  // inside the class.
  void Press(glm::vec2 screen) { ::gf::engine::Press(live, *feed, screen); }
  void Release() { ::gf::engine::Release(live, *feed); }
};

// All three boxes lie on the ray through pixel (100, 100), which meets Glass at z = -3, then Gun
// at z = 0, then Behind at z = 3. Gun must get the tap although it is neither the nearest nor the
// last box, and both of its counters must see it.
TEST_F(TapScene, PressOverAColliderTapsEveryComponentOfItsObjectOnce) {
  SceneObject* gun = Box("Gun", {1, 1, 0});
  auto* first = gun->Attach<TapCounter>();
  auto* second = gun->Attach<TapCounter>();
  SceneObject* behind = Box("Behind", {1, 1, 3});
  auto* hidden = behind->Attach<TapCounter>();
  SceneObject* glass = Box("Glass", {1, 1, -3}, /*trigger=*/true);
  auto* triggerTaps = glass->Attach<TapCounter>();
  live.Frames(1);

  Press({100, 100});
  EXPECT_EQ(first->taps, 1);
  EXPECT_EQ(second->taps, 1);
  EXPECT_EQ(hidden->taps, 0) << "only the first collider along the ray";
  EXPECT_EQ(triggerTaps->taps, 0) << "triggers are passed through";
  live.Frames(3);  // held: no new taps
  Release();
  EXPECT_EQ(first->taps, 1);
  // The release in between is what makes this a new press, so the count goes from 1 to 2.
  Press({100, 100});
  EXPECT_EQ(first->taps, 2);
}

// Three separate reasons for no tap are tried in turn: a ray that misses, a disabled collider and
// a disabled component.
TEST_F(TapScene, PressOverNothingOrADisabledColliderTapsNothing) {
  SceneObject* gun = Box("Gun", {1, 1, 0});
  auto* counter = gun->Attach<TapCounter>();
  live.Frames(1);
  Press({500, 500});
  Release();
  EXPECT_EQ(counter->taps, 0);
  gun->Find<BoxCollider>()->SetEnabled(false);
  Press({100, 100});
  Release();
  EXPECT_EQ(counter->taps, 0);
  // The collider goes back on before the component goes off, so in the last case the disabled
  // component is the one thing left that can stop the tap.
  gun->Find<BoxCollider>()->SetEnabled(true);
  counter->SetEnabled(false);
  Press({100, 100});
  EXPECT_EQ(counter->taps, 0) << "a disabled component gets no tap";
}

// The first counter detaches the second while the tap is still being handed to the object's
// components. The sibling pointer must not be used after the press, so the test checks the first
// counter alone.
TEST_F(TapScene, HandlerRemovingASiblingIsSafe) {
  SceneObject* gun = Box("Gun", {1, 1, 0});
  auto* first = gun->Attach<TapCounter>();
  first->removeSiblingOnTap = true;
  first->sibling = gun->Attach<TapCounter>();
  live.Frames(1);
  Press({100, 100});
  EXPECT_EQ(first->taps, 1);
}

// Builds its own scene because TapScene installs a screen ray in its constructor. The box and the
// press are both at the origin, so the missing ray is what stops the tap.
TEST(TapSystemTest, WithoutAScreenRayPressesTapNothingAndSayWhyOnce) {
  testing::LiveScene live;
  live.engine.AddSystem(std::make_unique<PhysicsSystem>());
  live.engine.AddSystem(std::make_unique<TapSystem>());
  PointerFeed* feed = live.engine.AddSystem(std::make_unique<PointerFeed>());
  SceneObject* o = live.scene->CreateObject("Gun");
  o->Attach<BoxCollider>();
  auto* counter = o->Attach<TapCounter>();
  // Two full presses are needed to show that the message is logged once: a line per press would
  // give a count of 2.
  for (int i = 0; i < 2; ++i) {
    Press(live, *feed, {0, 0});
    Release(live, *feed);
  }
  EXPECT_EQ(counter->taps, 0);
  int lines = 0;
  for (const std::string& line : live.engine.log().lines())
    if (line.find("physics: taps need a screen ray") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace gf::engine
