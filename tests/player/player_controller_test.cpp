// The player: placement, drags at any frame rate, dead zones, the height range, health, the hit
// indicator, death and the victory motion.
#include <gtest/gtest.h>

#include "game/flow/event_manager.h"
#include "game/player/bullet.h"
#include "game/player/hit_indicator.h"
#include "tests/player/player_world.h"

namespace gf::game::testing {

// Stands in for the screens' hit images.
class HitImages : public engine::Component, public HitIndicatorDisplay {
  GF_COMPONENT(HitImages)
 public:
  float alpha = -1.f;
  void UpdateHitImageAlpha(float alphaValue) override { alpha = alphaValue; }
};
void HitImages::Reflect(engine::TypeBuilder<HitImages>&) {}

namespace {

TEST(HitIndicator, OpacityFollowsDamageAndIsFullAtOneFifthOfHealth) {
  struct Row {
    float health, alpha;
  };
  for (Row row : {Row{100, 0}, Row{50, 0.5f}, Row{21, 0.79f}, Row{20, 1}, Row{0, 1}})
    EXPECT_NEAR(HitIndicatorAlpha(row.health, 100.f), row.alpha, 1e-5f) << row.health;
}

struct PlayerLevel {
  PlayerWorld world;
  HitImages* images = nullptr;
  int loses = 0;

  void Build(glm::vec3 at = {10.f, 3.f, 0.f}) {
    world.AddManagers();
    world.AddStandardPool(4, false);
    world.AddPlayer(at, {SingleShotSettings(GunTypes::Deagle)});
    images = world.building->CreateObject("HitImages")->Attach<HitImages>();
    world.Start();
    world.Frame();
    world.BeginPlay();
  }
  // Holds the finger at an offset from the press point for `seconds`.
  void Hold(glm::vec2 offset, float seconds, float fps) {
    const glm::vec2 press{540.f, 960.f};
    world.Press(press);
    world.Frame(1.f / fps);
    world.MoveTo(press + offset);
    const int frames = static_cast<int>(std::lround(seconds * fps));
    world.Frames(frames, 1.f / fps);
  }
  float BaseYaw() const { return world.movementBase->transform().eulerDegrees().y; }
  // `height` lifts the shot so that it misses a bullet still parked on the player after its hit
  // (this world has no layer table, so bullets strike one another).
  void HitBy(float damage, float height = 0.f) {
    engine::SceneObject* o = world.pool->GetPooledObject(ObjectTypes::EnemyBullet);
    Bullet* b = o->Find<Bullet>();
    const glm::vec3 at = world.player->transform().position() + glm::vec3(0.f, height, 0.f);
    b->ResetBullet(at + glm::vec3(-3.f, 0.f, 0.f), {1, 0, 0});
    b->damage = damage;
    b->rb->SetVelocity({30.f, 0.f, 0.f});
  }
};

class Player : public ::testing::Test, public PlayerLevel {};

TEST_F(Player, IsPlacedOnItsCircleFacingTheAxis) {
  Build({0.f, 3.f, 10.f});
  EXPECT_NEAR(world.controller->angleRoundBase(), 90.f, 1e-3f);
  EXPECT_NEAR(glm::length(world.player->transform().position() - glm::vec3(0, 3, 10)), 0.f, 1e-4f);
  EXPECT_NEAR(glm::length(world.player->transform().forward() - glm::vec3(0, 0, -1)), 0.f, 1e-4f);
}

TEST_F(Player, DragsTurnAtTheSameRatePerSecondAt30And120FramesPerSecond) {
  float turned[2];
  int i = 0;
  for (float fps : {30.f, 120.f}) {
    PlayerLevel run;
    run.Build();
    run.Hold({100.f, 0.f}, 1.f, fps);  // 100 px right at 0.5 degrees per second per pixel
    turned[i++] = run.world.controller->angleRoundBase();
  }
  EXPECT_NEAR(turned[0], -50.f, 0.6f);
  EXPECT_NEAR(turned[0], turned[1], 0.6f);
}

TEST_F(Player, DeadZonesAreInclusiveAndStillFingersMoveNothing) {
  Build();
  const float yaw0 = BaseYaw();
  Hold({19.f, 29.f}, 0.5f, 60.f);  // inside both dead zones (20 px and 30 px)
  EXPECT_NEAR(BaseYaw(), yaw0, 1e-4f);
  EXPECT_NEAR(world.player->transform().position().y, 3.f, 1e-4f);
  world.Release();
  world.Frames(30);
  Hold({-20.f, 30.f}, 0.5f, 60.f);  // exactly at both edges: turns left and climbs
  EXPECT_GT(world.controller->angleRoundBase(), 4.f);
  EXPECT_GT(world.player->transform().position().y, 3.05f);
}

TEST_F(Player, HeightStaysInItsRangeAndReleasesFireOnlyWhileInputIsOpen) {
  Build();
  Hold({0.f, 2000.f}, 2.f, 60.f);  // 20 units per second upward
  EXPECT_NEAR(world.player->transform().position().y, 20.f, 1e-4f);
  const float y = world.player->transform().position().y;
  world.Release();
  world.Frame();
  EXPECT_NEAR(world.player->transform().position().y, y, 1e-5f) << "nothing moves on the release frame";
  EXPECT_EQ(world.ActiveCopies(ObjectTypes::PlayerBullet).size(), 1u);
  world.Frames(30);
  world.gameManager->SwitchInput(false);
  Hold({0.f, -2000.f}, 0.5f, 60.f);
  world.Release();
  world.Frame();
  EXPECT_NEAR(world.player->transform().position().y, y, 1e-5f);
  EXPECT_EQ(world.ActiveCopies(ObjectTypes::PlayerBullet).size(), 1u);
}

TEST_F(Player, HitsLowerHealthRecoveryWaitsThenRefillsAndTheIndicatorFollows) {
  Build();
  HitBy(79.f);
  world.Frames(10);
  EXPECT_FLOAT_EQ(world.controller->health(), 21.f);
  EXPECT_NEAR(images->alpha, 0.79f, 1e-5f);
  HitBy(1.f, 0.5f);
  world.Frames(10);
  EXPECT_NEAR(images->alpha, 1.f, 1e-6f) << "20 % of health shows fully opaque";
  world.Frames(40);  // inside the 1 s delay (restarted by the second hit)
  EXPECT_FLOAT_EQ(world.controller->health(), 20.f);
  world.Frames(60 * 9);  // 10 per second
  EXPECT_FLOAT_EQ(world.controller->health(), 100.f) << "an overshoot is cut back to full";
  EXPECT_NEAR(images->alpha, 0.f, 1e-6f);
}

TEST_F(Player, AHitForTheRemainingHealthKillsOnceAndLaterHitsAreIgnored) {
  Build();
  HitBy(100.f);
  world.Frames(10);
  EXPECT_FLOAT_EQ(world.controller->health(), 0.f);
  EXPECT_FALSE(world.controller->alive());
  EXPECT_TRUE(world.levelManager->isLevelEnd);
  EXPECT_EQ(world.gameManager->currentGameState, GameStates::Lose);
  EXPECT_FALSE(world.gun->object().IsActive()) << "the loss switches the gun off";
  EXPECT_EQ(world.FailPulses(), 1);
  HitBy(10.f);
  world.Frames(10);
  EXPECT_EQ(world.FailPulses(), 1) << "no second death";
}

TEST_F(Player, AWinSpinsTheBaseAndThePlayerRisesThenBobs) {
  Build();
  world.levelManager->LevelCompleted();
  world.Frames(30);  // 0.5 s: the rise is done
  EXPECT_NEAR(world.player->transform().localPosition().y, 4.f, 0.05f);
  EXPECT_NEAR(BaseYaw(), 45.f, 1.f) << "a turn takes 100 / 25 = 4 s";
  world.Frames(60);  // half way down (2 s each way)
  EXPECT_NEAR(world.player->transform().localPosition().y, 3.f, 0.05f);
  world.Frames(60);
  EXPECT_NEAR(world.player->transform().localPosition().y, 2.f, 0.05f);
  world.Frames(120);
  EXPECT_NEAR(world.player->transform().localPosition().y, 4.f, 0.05f) << "and back up";
  EXPECT_NEAR(BaseYaw(), 45.f, 1.f) << "4.5 s: the spin goes on past its first full turn";
}

}  // namespace
}  // namespace gf::game::testing
