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
#include "game/enemies/enemy.h"
#include "game/flow/flow_services.h"
#include "game/flow/game_manager.h"
#include "game/player/player_controller.h"
#include "game/player/player_gun.h"

namespace gf::game::bot {

namespace {

// What a player bullet can strike, less the gates (which it flies through).
int32_t SightMask(engine::Engine& engine) {
  return engine::Physics::GetMask(engine, {"World", "Enemy", "Glass", "EnemyAvoidLook"});
}

glm::vec3 HitBoxCentre(const Enemy& enemy) {
  const engine::SceneObject& object = enemy.object();
  if (const auto* box = object.Find<engine::BoxCollider>())
    return object.transform().LocalToWorldPoint(box->center);
  return object.transform().position() + glm::vec3(0.f, 1.f, 0.f);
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
  level_ = ReadSetting(engine, "LevelToLoad", 0) + 1;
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
  if (game && scene->FindComponent<GameManager>() == game) PlayLevel(engine, *game);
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
    case GameStates::Lose:
      if (!levelOver_) EndLevel(engine, game.currentGameState == GameStates::Win);
      break;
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
  engine::Scene& scene = *scene_;
  PlayerController* player = scene.FindComponent<PlayerController>();
  PlayerGun* gun = scene.FindComponent<PlayerGun>();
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
  std::optional<Target> chosen = ChooseTarget(engine, view, keep);
  if (!chosen || !target_ || chosen->key != target_->key) targetSince_ = now;
  target_ = chosen;
  if (!target_) return;
  if (!holding_) {
    Down(engine, def_.pressPoint);
    return;
  }

  const AimMiss miss = MissOf(view, target_->point);
  lastMiss_ = miss;
  const DragTuning tuning{.angularSensitivity = player->angularSensitivity,
                          .verticalSensitivity = player->verticalSensitivity,
                          .minRotateDistance = player->minRotateDistance,
                          .minVerticalMovementDistance = player->minVerticalMovementDistance};
  // Aim for the middle: the drag stops within half the tolerance, so the shot lands well inside.
  const glm::vec2 offset = DragFor(miss, tuning, target_->tolerance * 0.5f);
  MoveTo(engine, def_.pressPoint + offset);
  alignedFrames_ = offset == glm::vec2(0.f) ? alignedFrames_ + 1 : 0;
  if (alignedFrames_ < 2) return;

  bool worthWaiting = false;
  const bool throughGate = GateAboutToCross(engine, view, *target_, worthWaiting);
  if (!throughGate && worthWaiting && now - targetSince_ < def_.gateWaitSeconds) return;
  Up(engine);
  ++shots_;
  lastShot_ = now;
  alignedFrames_ = 0;
}

std::optional<PlayerBot::Target> PlayerBot::ChooseTarget(engine::Engine& engine, const AimView& view,
                                                         const void* keep) {
  const int32_t mask = SightMask(engine);
  // A seen enemy is aimed at its chest; one out of sight is reached through the floor it stands on.
  auto targetFor = [&](const Enemy& enemy, bool& visible) {
    const glm::vec3 chest = HitBoxCentre(enemy);
    engine::RaycastHit hit;
    const glm::vec3 to = chest - view.muzzle;
    const float distance = glm::length(to);
    visible = distance > 0.f &&
              engine::Physics::Raycast(engine, view.muzzle, to / distance, distance + 1.f, mask, hit) &&
              IsOn(hit.object, enemy.object());
    Target t;
    t.key = &enemy;
    if (visible) {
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
  for (Enemy* enemy : scene_->FindComponents<Enemy>()) {
    if (!enemy->isAlive || !enemy->object().IsActiveInTree()) continue;
    bool visible = false;
    Target t = targetFor(*enemy, visible);
    if (enemy == keep) return t;
    // A person swings to the nearest enemy in sight before any hidden one.
    const AimMiss miss = MissOf(view, t.point);
    const float cost = std::fabs(miss.sideways) / std::max(miss.radius, 1.f) +
                       std::fabs(miss.upward) * 0.05f + (visible ? 0.f : 10.f);
    if (!best || cost < bestCost) {
      best = t;
      bestCost = cost;
    }
  }
  return best;
}

bool PlayerBot::GateAboutToCross(engine::Engine&, const AimView&, const Target&, bool& worthWaiting) {
  worthWaiting = false;
  return false;
}

}  // namespace gf::game::bot
