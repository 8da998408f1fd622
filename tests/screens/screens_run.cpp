/*
 * Turns taps and waits into frames of a real game run. A tap helper queues a press and a release
 * in TapFeed under the coming frame numbers, then runs those frames; TapFeed hands each event to
 * the engine's input as its frame begins. The other helpers read back what the game did.
 */
#include "tests/screens/screens_run.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input_system.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/game_manager.h"
#include "game/ui/ui_manager.h"

namespace gf::game::testing {

// Events are keyed by the engine's count of finished frames. Several may share a frame and run in
// the order they were queued.
void TapFeed::OnBeginFrame(engine::Engine& e) {
  auto [from, to] = events.equal_range(e.time().framesDone);
  if (from == to) return;
  for (auto it = from; it != to; ++it) it->second(e.input());
  if (auto* ui = e.GetSystem<engine::UiInputSystem>()) ui->OnBeginFrame(e);
}

// The engine owns the feed; this class keeps a plain pointer. After a failed start it stays null,
// so no tap may follow.
ScreensRun::ScreensRun(GameRunDef def) : run(std::move(def)) {
  EXPECT_TRUE(run.ok()) << run.error();
  if (run.ok()) feed = run.engine().AddSystem(std::make_unique<TapFeed>());
}

UIManager& ScreensRun::ui() {
  UIManager* ui = UIManager::instance.get();
  EXPECT_NE(ui, nullptr) << "the running scene has no screens";
  return *ui;
}

engine::SceneObject* ScreensRun::Find(const std::string& path) {
  return run.engine().activeScene()->FindPath(path);
}

// Rounds instead of truncating, so 1.9 s is 114 frames even if the float product falls just short.
void ScreensRun::Seconds(float seconds) {
  run.Frames(static_cast<int>(std::lround(seconds * 60.f)));
}

void ScreensRun::TapAt(glm::vec2 p) {
  feed->events.emplace(run.frame(), [p](engine::InputState& in) { in.PointerDown(p); });
  feed->events.emplace(run.frame() + 1, [](engine::InputState& in) { in.PointerUp(); });
  run.Frames(2);
}

// Aims at where the element is now, which matters while it is moving.
void ScreensRun::Tap(const engine::SceneObject& element) {
  const engine::UiRect* rect = element.Find<engine::UiRect>();
  ASSERT_NE(rect, nullptr) << element.name() << " is not on the interface";
  TapAt(rect->ComputeScreenRect().Center());
}

void ScreensRun::Tap(const engine::Button& button) {
  Tap(button.object());
}

void ScreensRun::TapWorld(glm::vec3 world) {
  const engine::Camera* camera = engine::Camera::Main(run.engine());
  ASSERT_NE(camera, nullptr);
  const glm::vec3 screen = camera->WorldToScreen(world);
  TapAt({screen.x, screen.y});
}

int ScreensRun::state() {
  GameManager* game = GameManager::instance.get();
  return game ? static_cast<int>(game->currentGameState) : -1;
}

// The dump stays in a local because the loop refers into it.
std::vector<std::string> ScreensRun::Haptics() {
  std::vector<std::string> out;
  const nlohmann::json dump = run.Dump();
  for (const auto& r : dump["haptics"])
    if (r["call"] == "preset") out.push_back(r["preset"].get<std::string>());
  return out;
}

bool Shown(const engine::SceneObject* object) {
  return object && object->IsActiveInTree();
}

}  // namespace gf::game::testing
