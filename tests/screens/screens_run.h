#pragma once
// A game run on the real scene files with presses fed frame by frame through the engine's input,
// so the UI raycast, the button clicks and the taps on store guns are the game's own. Helpers name
// the screens' elements and the recorded haptics.
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/flow/game_run.h"

namespace gf::engine {
class Button;
class SceneObject;
}  // namespace gf::engine

namespace gf::game {
class UIManager;
}

namespace gf::game::testing {

// Presses and releases at given frames. The feed joins the engine after the UI's input system, so
// on a frame where it changes the pointer it lets that system read the pointer again: the press
// reaches the buttons on the same frame as the game, as the window's own input does.
class TapFeed : public engine::EngineSystem {
 public:
  std::multimap<int64_t, std::function<void(engine::InputState&)>> events;
  void OnBeginFrame(engine::Engine& e) override;
};

class ScreensRun {
 public:
  explicit ScreensRun(GameRunDef def);

  GameRun run;
  TapFeed* feed = nullptr;

  bool ok() const { return run.ok(); }
  engine::Engine& engine() { return run.engine(); }
  UIManager& ui();
  engine::SceneObject* Find(const std::string& path);

  // Runs frames for about this many seconds of game time (60 frames a second).
  void Seconds(float seconds);
  // Press and release over a point (logical pixels, y up), over an element's middle, or over the
  // screen point of a world position; two frames.
  void TapAt(glm::vec2 screen);
  void Tap(const engine::SceneObject& element);
  void Tap(const engine::Button& button);
  void TapWorld(glm::vec3 world);

  int state();  // GameManager's current state
  // Haptic presets played since the run began ("Soft", "Selection", ...), oldest first.
  std::vector<std::string> Haptics();
  int Setting(const std::string& key, int defaultValue = -1000) { return run.Setting(key, defaultValue); }
};

// Whether the object is shown (active in the hierarchy).
bool Shown(const engine::SceneObject* object);

}  // namespace gf::game::testing
