/*
 * Starts a whole game run on a scene and gives the enemy tests handles into it, looked up afresh
 * at each call rather than cached. The constructor loads the scene, and the other methods search
 * the active one. Look-ups by path record a gtest failure and then dereference, so callers must
 * pass paths that exist.
 */
#include "tests/enemies/enemy_range.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/flow/event_manager.h"
#include "game/flow/game_manager.h"

namespace gf::game::testing {

// A name ending in .json becomes a test scene's path; "11" is passed on unchanged as a build
// index.
EnemyRange::EnemyRange(std::string scene, std::vector<std::string> script)
    : run({.scene = scene.ends_with(".json") ? EnemyScene(scene) : scene, .script = std::move(script)}) {
  EXPECT_TRUE(run.ok()) << run.error();
}

engine::SceneObject& EnemyRange::Object(const std::string& path) {
  engine::SceneObject* o = scene().FindPath(path);
  EXPECT_NE(o, nullptr) << path;
  return *o;
}

Enemy& EnemyRange::enemy(const std::string& path) {
  return *Object(path).Find<Enemy>();
}

PlayerController& EnemyRange::player() {
  return *scene().FindComponent<PlayerController>();
}

void EnemyRange::StartPlay() {
  EventManager::StartEvent(GameStates::InGame);
  EXPECT_EQ(GameManager::instance->currentGameState, GameStates::InGame);
}

int EnemyRange::EnemyBulletsOut() {
  engine::SceneObject* parent = scene().FindPath("/PooledObjects/EnemyBulletParent");
  if (!parent) return 0;
  int out = 0;
  for (const engine::Transform* t : parent->transform().children()) out += t->object().IsActive();
  return out;
}

// Centred at height 3 and 4 tall, it spans 1 to 5; width runs along z, across the sight line.
engine::SceneObject* EnemyRange::Wall(const std::string& layer, bool trigger, float width) {
  engine::SceneObject* wall = scene().CreateObject("Wall");
  wall->SetLayer(engine::Physics::NameToLayer(run.engine(), layer));
  wall->transform().SetPosition({6.f, 3.f, 0.f});
  auto* box = wall->Attach<engine::BoxCollider>();
  box->SetSize({0.4f, 4.f, width});
  box->SetTrigger(trigger);
  return wall;
}

float EnemyRange::YawOf(const engine::SceneObject& o) {
  return o.transform().eulerDegrees().y;
}

}  // namespace gf::game::testing
