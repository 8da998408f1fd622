// The bot's aim on level 1: wherever an enemy stands round the tower and within the player's
// heights, the bot drags until the gun's line is on it and only then releases.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/bot/player_bot.h"
#include "game/enemies/enemy.h"
#include "game/player/player_controller.h"
#include "tests/flow/game_run.h"

namespace gf::game::testing {
namespace {

TEST(BotAim, DragsOntoAnEnemyAnywhereRoundTheTowerBeforeFiring) {
  struct Case {
    float degrees;  // round the axis from where the player starts
    float height;
  };
  for (const Case& c :
       {Case{0.f, 6.f}, Case{40.f, 3.f}, Case{-35.f, 11.f}, Case{120.f, 8.f}, Case{-150.f, 4.f}}) {
    GameRun run({.scene = "3"});
    ASSERT_TRUE(run.ok()) << run.error();
    auto* bot = run.engine().AddSystem(std::make_unique<bot::PlayerBot>(bot::PlayerBotDef{}));
    run.Frames(1);
    engine::Scene& scene = *run.engine().activeScene();
    scene.FindPath("/Gates")->Activate(false);  // straight shots only here
    const glm::vec3 start = scene.FindComponent<PlayerController>()->transform().position();
    const float a = std::atan2(start.z, start.x) + c.degrees * 3.14159265f / 180.f;
    engine::SceneObject* target = scene.CreateObject("Target");
    target->SetLayer(engine::Physics::NameToLayer(run.engine(), "Enemy"));
    target->transform().SetPosition({9.f * std::cos(a), c.height - 1.f, 9.f * std::sin(a)});
    target->Attach<engine::BoxCollider>()->SetCenter({0.f, 0.95f, 0.f});
    target->Attach<Enemy>();

    int frames = 0;
    while (bot->shotsThisLevel() == 0 && frames++ < 600) run.Frames(1);
    ASSERT_EQ(bot->shotsThisLevel(), 1) << c.degrees << " degrees, height " << c.height;
    EXPECT_LT(std::fabs(bot->lastMiss().sideways), 0.15f) << c.degrees;
    EXPECT_LT(std::fabs(bot->lastMiss().upward), 0.3f) << c.degrees;
    EXPECT_GT(bot->lastMiss().ahead, 0.f) << c.degrees;
  }
}

// Level 1's still 3x gate stands between the player's start and the tower: with an enemy just
// beside its line (a straight shot at it would pass the gate by), the bot fires through the gate.
TEST(BotAim, FiresThroughAStillGateWhoseFanReachesTheEnemy) {
  GameRun run({.scene = "3"});
  ASSERT_TRUE(run.ok()) << run.error();
  auto* bot = run.engine().AddSystem(std::make_unique<bot::PlayerBot>(bot::PlayerBotDef{}));
  run.Frames(1);
  engine::Scene& scene = *run.engine().activeScene();
  engine::SceneObject* still = scene.FindPath("/Gates/StillGate");
  ASSERT_NE(still, nullptr);
  const glm::vec3 gate = still->transform().position();
  engine::SceneObject* target = scene.CreateObject("Target");
  target->SetLayer(engine::Physics::NameToLayer(run.engine(), "Enemy"));
  const glm::vec3 dir = glm::normalize(glm::vec3(gate.x, 0.f, gate.z));
  target->transform().SetPosition(dir * 5.f + glm::vec3(-dir.z, 0.f, dir.x) * 0.9f +
                                  glm::vec3(0.f, gate.y - 1.4f, 0.f));
  target->Attach<engine::BoxCollider>()->SetCenter({0.f, 0.95f, 0.f});
  target->Attach<Enemy>();

  int frames = 0;
  while (bot->shotsThisLevel() == 0 && frames++ < 600) run.Frames(1);
  ASSERT_EQ(bot->shotsThisLevel(), 1);
  EXPECT_LT(glm::length(bot->lastAimPoint() - gate), 0.01f) << "aimed at the gate";
  EXPECT_LT(std::fabs(bot->lastMiss().sideways), 0.7f);
  run.Frames(30);
  int chimes = 0;
  const nlohmann::json dump = run.Dump();
  for (const auto& r : dump["sounds"]["recent"]) chimes += r["sound"] == "GateChime";
  EXPECT_GT(chimes, 0) << "the shot went through the gate";
}

}  // namespace
}  // namespace gf::game::testing
