// The bot's aim on level 1: wherever an enemy stands round the tower and within the player's
// heights, the bot drags until the gun's line is on it and only then releases.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
}  // namespace gf::game::testing
