#include "game/bot/player_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "game/destruction/multiplier_object.h"
#include "game/destruction/solid_part.h"
#include "game/enemies/enemy.h"
#include "game/flow/flow_services.h"
#include "game/flow/game_manager.h"
#include "game/player/player_controller.h"
#include "game/player/player_gun.h"
#include "game/ui/ui_manager.h"

namespace gf::game::bot {

namespace {

// What a player bullet can strike, less the gates (which it flies through).
int32_t SightMask(engine::Engine& engine) {
  return engine::Physics::GetMask(engine, {"World", "Enemy", "Glass", "EnemyAvoidLook"});
}

// Where on a guard to aim: high on its hit box (three quarters up), the part a window's sill or
// the roof's parapet leaves in view; its middle is at the height of a sill.
glm::vec3 ChestOf(const Enemy& enemy) {
  const engine::SceneObject& object = enemy.object();
  if (const auto* box = object.Find<engine::BoxCollider>())
    return object.transform().LocalToWorldPoint(box->center + glm::vec3(0.f, box->size.y * 0.25f, 0.f));
  return object.transform().position() + glm::vec3(0.f, 1.4f, 0.f);
}

bool IsOn(const engine::SceneObject* object, const engine::SceneObject& root) {
  for (const engine::Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
    if (&t->object() == &root) return true;
  return false;
}

}  // namespace

std::string ReportLine(const LevelResult& r) {
  char line[160];
  std::snprintf(line, sizeof line, "bot: level %d (%s) %s in %.1f s, %d shots", r.level, r.scene.c_str(),
                r.won ? "won" : "lost", r.seconds, r.shots);
  return line;
}

PlayerBot::PlayerBot(PlayerBotDef def) : def_(std::move(def)) {}

void PlayerBot::Down(engine::Engine& engine, glm::vec2 at) {
  engine.input().PointerDown(at);
  holding_ = true;
}

void PlayerBot::MoveTo(engine::Engine& engine, glm::vec2 at) {
  if (engine.input().pointerPosition() != at) engine.input().PointerMove(at);
}

void PlayerBot::Up(engine::Engine& engine) {
  engine.input().PointerUp();
  holding_ = false;
}

void PlayerBot::NewScene(engine::Engine& engine, engine::Scene& scene) {
  scene_ = &scene;
  sceneStart_ = engine.time().elapsed;
  phaseStart_ = sceneStart_;
  holding_ = false;
  tapPending_ = false;
  shots_ = 0;
  levelOver_ = false;
  target_.reset();
  lastShot_ = -1.0;
  alignedFrames_ = 0;
  gates_.clear();
  sight_.clear();
  level_ = ReadSetting(engine, "LevelToLoad", 0) + 1;
  // What the bot looks at every frame, found once: a level has thousands of objects to search.
  gateList_.clear();
  for (MultiplierObject* gate : scene.FindComponents<MultiplierObject>()) gateList_.emplace_back(gate);
  enemyList_.clear();
  for (Enemy* enemy : scene.FindComponents<Enemy>()) enemyList_.emplace_back(enemy);
  player_ = scene.FindComponent<PlayerController>();
  gun_ = scene.FindComponent<PlayerGun>();
}

// The kept ones whose objects are active, in scene order (as a search of the scene finds them).
template <class T>
std::vector<T*>& PlayerBot::Active(const std::vector<engine::Ref<T>>& kept, std::vector<T*>& out) {
  out.clear();
  for (const engine::Ref<T>& ref : kept)
    if (T* t = ref.get(); t && t->object().IsActiveInTree()) out.push_back(t);
  return out;
}

void PlayerBot::WatchGates(engine::Engine& engine) {
  const double now = engine.time().elapsed;
  for (MultiplierObject* gate : Active(gateList_, gateScratch_)) {
    GateSeen& seen = gates_[gate];
    const glm::vec3 at = gate->transform().position();
    if (seen.time >= 0.0 && now > seen.time)
      seen.velocity =
          glm::mix(seen.velocity, (at - seen.position) / static_cast<float>(now - seen.time), 0.5f);
    seen.position = at;
    seen.time = now;
  }
}

namespace {

// The part of a gate a bullet must fly through to be multiplied, a little inside its frame.
glm::vec2 GateHalfSize(const MultiplierObject& gate) {
  glm::vec2 half(1.2f);
  if (const auto* box = gate.object().Find<engine::BoxCollider>()) {
    const glm::vec3 scale = gate.transform().worldScale();
    half = 0.4f * glm::vec2(box->size.x * scale.x, box->size.y * scale.y);
  }
  return half;
}

// A person sees a gate only while its frame shows.
bool GateShows(const MultiplierObject& gate) {
  return gate.object().IsActiveInTree() && gate.IsLive() &&
         (!gate.gateParent || gate.gateParent->IsActiveInTree());
}

}  // namespace

bool PlayerBot::GateAboutToCross(const AimView& view, const Target& target, float bulletSpeed,
                                 bool& worthWaiting) const {
  worthWaiting = false;
  const float targetAhead = MissOf(view, target.point).ahead;
  for (MultiplierObject* gate : Active(gateList_, gateScratch_)) {
    if (!GateShows(*gate)) continue;
    auto seen = gates_.find(gate);
    if (seen == gates_.end()) continue;
    const glm::vec2 half = GateHalfSize(*gate);
    const AimMiss now = MissOf(view, seen->second.position);
    if (now.ahead <= 0.f || now.ahead >= targetAhead) continue;  // not between the gun and the target
    const float flight = now.ahead / std::max(bulletSpeed, 1.f);
    const AimMiss then = MissOf(view, seen->second.position + seen->second.velocity * flight);
    if (std::fabs(then.sideways) < half.x && std::fabs(then.upward) < half.y) return true;
    // Coming towards the line, and there within the wait.
    const AimMiss soon =
        MissOf(view, seen->second.position + seen->second.velocity * (flight + def_.gateWaitSeconds));
    const bool crossesSideways =
        std::fabs(then.sideways) >= half.x && (then.sideways > 0.f) != (soon.sideways > 0.f);
    const bool crossesUpward = std::fabs(then.upward) >= half.y && (then.upward > 0.f) != (soon.upward > 0.f);
    if ((crossesSideways && std::fabs(then.upward) < half.y) ||
        (crossesUpward && std::fabs(then.sideways) < half.x))
      worthWaiting = true;
  }
  return false;
}

std::optional<PlayerBot::Target> PlayerBot::ThroughGate(const AimView& view, const Target& target,
                                                        float bulletSpeed) const {
  std::optional<Target> best;
  float bestMiss = 0.f;
  for (MultiplierObject* gate : Active(gateList_, gateScratch_)) {
    if (!GateShows(*gate) || gate->multiplyValue < 1) continue;
    auto seen = gates_.find(gate);
    if (seen == gates_.end() || glm::length(seen->second.velocity) > 0.3f) continue;  // still gates only
    const glm::vec3 g = seen->second.position;
    // The gun's line through the gate runs at the gate's height and bearing towards the axis.
    const glm::vec2 fromAxis(g.x - view.axis.x, g.z - view.axis.z);
    const glm::vec2 targetFromAxis(target.point.x - view.axis.x, target.point.z - view.axis.z);
    if (glm::length(fromAxis) < 0.5f || glm::dot(fromAxis, targetFromAxis) <= 0.f) continue;
    const glm::vec2 dir = glm::normalize(fromAxis);
    const float sideways = std::fabs(dir.x * targetFromAxis.y - dir.y * targetFromAxis.x);
    const float upward = std::fabs(target.point.y - g.y);
    // The fan widens with the way from the gate to the target.
    const float reach = 0.35f + std::tan(gate->spread * 0.5f * 0.0174533f) *
                                    std::max(glm::length(fromAxis) - glm::dot(dir, targetFromAxis), 0.f);
    const float miss = std::max(sideways, upward);
    if (miss > reach || (best && miss >= bestMiss)) continue;
    Target t = target;
    t.point = g;
    t.tolerance = GateHalfSize(*gate) * 0.5f;
    best = t;
    bestMiss = miss;
  }
  (void)bulletSpeed;
  return best;
}

void PlayerBot::OnBeginFrame(engine::Engine& engine) {
  engine::Scene* scene = engine.activeScene();
  if (!scene) return;
  if (scene != scene_) NewScene(engine, *scene);
  if (tapPending_) {
    Up(engine);
    tapPending_ = false;
    return;
  }
  GameManager* game = GameManager::instance.get();
  if (game && scene->FindComponent<GameManager>() == game)
    PlayLevel(engine, *game);
  else if (scene->FindComponent<UIManager>())
    PlayStore(engine);  // the store after a gun unlocked: on to the next level
}

void PlayerBot::PlayStore(engine::Engine& engine) {
  UIManager* ui = UIManager::instance.get();
  if (ui && engine.time().elapsed - sceneStart_ >= def_.readSeconds)
    PressButton(engine, ui->continueButton());
}

void PlayerBot::PlayLevel(engine::Engine& engine, GameManager& game) {
  const double now = engine.time().elapsed;
  switch (game.currentGameState) {
    case GameStates::Begin:
      // A look at the start screen, then the first press: it starts play and the first drag.
      if (!holding_ && now - sceneStart_ >= def_.readSeconds) {
        Down(engine, def_.pressPoint);
        targetSince_ = now;
      }
      break;
    case GameStates::InGame:
      Aim(engine);
      break;
    case GameStates::Win:
    case GameStates::Lose: {
      const bool won = game.currentGameState == GameStates::Win;
      if (!levelOver_) {
        EndLevel(engine, won);
      } else if (now - phaseStart_ >= def_.panelSeconds) {
        // The panel's button takes presses once it has grown in.
        if (UIManager* ui = UIManager::instance.get())
          PressButton(engine, won ? ui->nextLevelButton() : ui->restartButton());
      }
      break;
    }
    default:
      break;
  }
}

void PlayerBot::EndLevel(engine::Engine& engine, bool won) {
  if (holding_) Up(engine);  // the gun is off: this release fires nothing
  levelOver_ = true;
  phaseStart_ = engine.time().elapsed;
  LevelResult result{.level = level_,
                     .scene = scene_ ? scene_->name() : std::string(),
                     .won = won,
                     .seconds = engine.time().elapsed - sceneStart_,
                     .shots = shots_};
  results_.push_back(result);
  if (def_.report) def_.report(ReportLine(result));
}

bool PlayerBot::PressButton(engine::Engine& engine, engine::Button* button) {
  if (!button || !button->IsInteractable() || !button->object().IsActiveInTree()) return false;
  const auto* rect = button->object().Find<engine::UiRect>();
  if (!rect) return false;
  const engine::ScreenRect r = rect->ComputeScreenRect();
  Down(engine, r.Center());
  tapPending_ = true;
  return true;
}

void PlayerBot::Aim(engine::Engine& engine) {
  PlayerController* player = player_.get();
  PlayerGun* gun = gun_.get();
  if (player && !player->object().IsActiveInTree()) player = nullptr;
  if (gun && !gun->object().IsActiveInTree()) gun = nullptr;
  if (!player || !gun || !gun->muzzle() || !player->movementBase) return;
  const double now = engine.time().elapsed;
  // The gun takes no release while it recoils or a burst is still firing.
  if (gun->recoiling() || gun->currentBulletCount > 0) return;

  const engine::Transform& muzzle = gun->muzzle()->transform();
  const AimView view{.muzzle = muzzle.position(),
                     .forward = muzzle.forward(),
                     .axis = player->movementBase->transform().position()};
  // Stay with one enemy until it falls, or until it has cost too long without a shot.
  const void* keep =
      target_ && now - std::max(targetSince_, lastShot_) <= def_.giveUpSeconds ? target_->key : nullptr;
  // The heights the gun's line can be brought to.
  const float muzzleAbovePlayer = view.muzzle.y - player->transform().position().y;
  const glm::vec2 reach = player->playerPosMinMaxY + glm::vec2(muzzleAbovePlayer);
  std::optional<Target> chosen = ChooseTarget(engine, view, keep, reach);
  if (!chosen || !target_ || chosen->key != target_->key) targetSince_ = now;
  target_ = chosen;
  if (!target_) return;
  WatchGates(engine);
  // Through a still gate whose fan reaches the target, rather than straight at it.
  Target aim = *target_;
  if (auto through = ThroughGate(view, aim, gun->bulletSpeed)) aim = *through;
  if (!holding_) {
    // A breath between shots, as a thumb lifts and comes down again.
    if (lastShot_ < 0.0 || now - lastShot_ >= def_.shotPause) Down(engine, def_.pressPoint);
    return;
  }

  const AimMiss miss = MissOf(view, aim.point);
  lastMiss_ = miss;
  lastAimPoint_ = aim.point;
  const DragTuning tuning{.angularSensitivity = player->angularSensitivity,
                          .verticalSensitivity = player->verticalSensitivity,
                          .minRotateDistance = player->minRotateDistance,
                          .minVerticalMovementDistance = player->minVerticalMovementDistance};
  // Aim for the middle: the drag stops close to it, not at the edge of what would still hit; a
  // line that only just passes a guard's chest meets the sill or the parapet in front of it.
  const glm::vec2 offset = DragFor(miss, tuning, aim.tolerance * 0.15f);
  MoveTo(engine, def_.pressPoint + offset);
  alignedFrames_ = offset == glm::vec2(0.f) ? alignedFrames_ + 1 : 0;
  if (alignedFrames_ < 2) return;

  bool worthWaiting = false;
  const bool throughGate = GateAboutToCross(view, aim, gun->bulletSpeed, worthWaiting);
  if (!throughGate && worthWaiting && now - targetSince_ < def_.gateWaitSeconds) return;
  Up(engine);
  ++shots_;
  lastShot_ = now;
  alignedFrames_ = 0;
}

std::optional<PlayerBot::Target> PlayerBot::ChooseTarget(engine::Engine& engine, const AimView& view,
                                                         const void* keep, glm::vec2 reach) {
  const int32_t mask = SightMask(engine);
  const glm::vec2 playerBearing(view.muzzle.x - view.axis.x, view.muzzle.z - view.axis.z);
  const float ringRadius = glm::length(playerBearing);
  // Looked at from where the gun would stand to shoot it (on the player's ring, at its bearing and
  // height): an enemy in the open is aimed at its chest, as is one behind something that breaks
  // (the shots open the way); one behind what never breaks is reached through its floor.
  auto targetFor = [&](const Enemy& enemy, bool& visible) {
    const glm::vec3 chest = ChestOf(enemy);
    glm::vec2 bearing(chest.x - view.axis.x, chest.z - view.axis.z);
    bearing = glm::length(bearing) > 1e-3f ? glm::normalize(bearing) : glm::vec2(1.f, 0.f);
    const glm::vec3 from(view.axis.x + bearing.x * ringRadius, chest.y, view.axis.z + bearing.y * ringRadius);
    // A look ten times a second is enough (as the enemies look for the player).
    SightSeen& seen = sight_[&enemy];
    if (seen.time < 0.0 || engine.time().elapsed - seen.time >= 0.1) {
      engine::RaycastHit hit;
      const glm::vec3 to = chest - from;
      const float distance = glm::length(to);
      const bool struck =
          distance > 0.f && engine::Physics::Raycast(engine, from, to / distance, distance + 1.f, mask, hit);
      seen.visible = struck && IsOn(hit.object, enemy.object());
      seen.breaksOpen = struck && hit.object && hit.object->FindInParents<SolidPart>();
      seen.time = engine.time().elapsed;
    }
    visible = seen.visible;
    const bool breaksOpen = seen.breaksOpen;
    Target t;
    t.key = &enemy;
    if (visible || breaksOpen) {
      t.point = chest;
      t.tolerance = {0.22f, 0.5f};
    } else {
      t.point = enemy.object().transform().position() - glm::vec3(0.f, 0.25f, 0.f);
      t.tolerance = {0.3f, 0.15f};
    }
    return t;
  };

  std::optional<Target> best;
  float bestCost = 0.f;
  for (Enemy* enemy : Active(enemyList_, enemyScratch_)) {
    if (!enemy->isAlive || !enemy->object().IsActiveInTree()) continue;
    bool visible = false;
    Target t = targetFor(*enemy, visible);
    // Out of the gun's heights: the line goes as near as it can, and another enemy comes first.
    const bool reachable = t.point.y >= reach.x - t.tolerance.y && t.point.y <= reach.y + t.tolerance.y;
    t.point.y = std::clamp(t.point.y, reach.x, std::max(reach.x, reach.y));
    if (enemy == keep && reachable) return t;
    // A person swings to the nearest enemy in sight before any hidden one, measured round the
    // tower (a guard on the far side is half an orbit away, however near the gun's line it
    // passes), and sooner to one that has seen them: up to a quarter orbit farther.
    const AimMiss miss = MissOf(view, t.point);
    const glm::vec2 toTarget(t.point.x - view.axis.x, t.point.z - view.axis.z);
    const float orbit =
        glm::length(toTarget) > 1e-3f && glm::length(playerBearing) > 1e-3f
            ? std::acos(
                  std::clamp(glm::dot(glm::normalize(toTarget), glm::normalize(playerBearing)), -1.f, 1.f))
            : 0.f;
    const float cost = orbit + std::fabs(miss.upward) * 0.05f + (visible ? 0.f : 10.f) +
                       (enemy->isPlayerDetected ? -1.6f : 0.f);
    if (!best || cost < bestCost) {
      best = t;
      bestCost = cost;
    }
  }
  return best;
}

}  // namespace gf::game::bot
