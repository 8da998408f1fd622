#pragma once
// The player bot: plays the game as a person would, only through the pointer (press, drag,
// release). In a level it picks a living enemy it can see (or the floor under one it cannot),
// drags until the gun's line is on it, and releases to fire, holding its fire a moment when a
// gate is about to cross that line so the shot is multiplied. After a win it presses the
// next-level button (and the store's continue button when a gun unlocks); after a loss, restart.
// One line per level goes to `report`: level, result, seconds of game time, shots fired.
//
// It feeds the engine's input at the start of each frame, so it is added before the systems that
// read input (the UI's presses), as the window's input is.
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "game/bot/bot_aim.h"

namespace gf::engine {
class Button;
class Scene;
class SceneObject;
}  // namespace gf::engine

namespace gf::game {
class Enemy;
class GameManager;
class MultiplierObject;
class PlayerController;
class PlayerGun;
}  // namespace gf::game

namespace gf::game::bot {

struct LevelResult {
  int level = 0;  // the level number the player sees
  std::string scene;
  bool won = false;
  double seconds = 0.0;  // game time from the level's start to its end
  int shots = 0;         // releases that fired
};
std::string ReportLine(const LevelResult& result);

struct PlayerBotDef {
  glm::vec2 pressPoint{540.f, 760.f};  // where the thumb rests (logical pixels, y up)
  float readSeconds = 0.4f;            // a look at a new screen before the first press
  float panelSeconds = 1.6f;           // the win or lose panel dropping in before its button
  float giveUpSeconds = 4.f;           // on one target without a shot: pick another
  float gateWaitSeconds = 1.2f;        // the longest wait for a gate to come round
  float shotPause = 0.3f;              // from a release to the next press
  std::function<void(const std::string&)> report;
};

class PlayerBot : public engine::EngineSystem {
 public:
  explicit PlayerBot(PlayerBotDef def = {});
  void OnBeginFrame(engine::Engine& engine) override;

  const std::vector<LevelResult>& results() const { return results_; }
  // How the gun's line missed the target when it last aimed (at a shot: how that shot was aimed).
  const AimMiss& lastMiss() const { return lastMiss_; }
  const glm::vec3& lastAimPoint() const { return lastAimPoint_; }  // the enemy, its floor or a gate
  int shotsThisLevel() const { return shots_; }

 private:
  struct Target {
    glm::vec3 point{0.f};
    glm::vec2 tolerance{0.3f};  // world units, sideways and up
    const void* key = nullptr;  // the enemy aimed at (for sticking with it)
  };

  struct SightSeen {
    bool visible = false;
    bool breaksOpen = false;  // what stands in the way is a part that shots break
    double time = -1.0;
  };
  struct GateSeen {
    glm::vec3 position{0.f};
    glm::vec3 velocity{0.f};
    double time = -1.0;
  };

  void NewScene(engine::Engine& engine, engine::Scene& scene);
  void WatchGates(engine::Engine& engine);
  void PlayStore(engine::Engine& engine);
  void PlayLevel(engine::Engine& engine, GameManager& game);
  void Aim(engine::Engine& engine);
  void EndLevel(engine::Engine& engine, bool won);
  bool PressButton(engine::Engine& engine, engine::Button* button);
  // The enemy `keep` while it lives, else the nearest seen one (else the nearest at all).
  // `reach`: the lowest and highest the gun's line can go.
  std::optional<Target> ChooseTarget(engine::Engine& engine, const AimView& view, const void* keep,
                                     glm::vec2 reach);
  // Whether a visible gate will be on the gun's line when a bullet fired now gets there, in
  // front of the target; `worthWaiting` when one is on its way to the line.
  bool GateAboutToCross(const AimView& view, const Target& target, float bulletSpeed,
                        bool& worthWaiting) const;
  // The gun's line through a still, visible gate that passes close enough to `target` for the
  // gate's fan to reach it, if there is one.
  std::optional<Target> ThroughGate(const AimView& view, const Target& target, float bulletSpeed) const;

  template <class T>
  static std::vector<T*>& Active(const std::vector<engine::Ref<T>>& kept, std::vector<T*>& out);

  void Down(engine::Engine& engine, glm::vec2 at);
  void MoveTo(engine::Engine& engine, glm::vec2 at);
  void Up(engine::Engine& engine);

  PlayerBotDef def_;
  engine::Scene* scene_ = nullptr;
  double sceneStart_ = 0.0;
  bool holding_ = false;
  bool tapPending_ = false;  // a button pressed last frame, to release this frame
  double phaseStart_ = 0.0;  // when the current wait (reading, panel, target) began
  int shots_ = 0;
  int level_ = 0;
  bool levelOver_ = false;
  std::optional<Target> target_;
  double targetSince_ = 0.0;
  double lastShot_ = -1.0;
  int alignedFrames_ = 0;
  AimMiss lastMiss_;
  glm::vec3 lastAimPoint_{0.f};
  std::map<const void*, GateSeen> gates_;
  std::map<const void*, SightSeen>
      sight_;  // by enemy, the latest look at it  // by gate, where each was seen last and how it moves
  std::vector<LevelResult> results_;
  // The scene's gates, guards, player and gun, found when the scene starts.
  std::vector<engine::Ref<MultiplierObject>> gateList_;
  std::vector<engine::Ref<Enemy>> enemyList_;
  engine::Ref<PlayerController> player_;
  engine::Ref<PlayerGun> gun_;
  mutable std::vector<MultiplierObject*> gateScratch_;  // lent by Active(), one loop at a time
  mutable std::vector<Enemy*> enemyScratch_;
};

}  // namespace gf::game::bot
