// Scenario tests on tests/scenes/player/player_range.json through the program's own set-up, the
// real templates and gun settings files, and scripted input: a tower of two solid boxes, a free
// box and a frozen box beside its face, the player at (10, 5, 0) facing the tower, and a pool that
// starts empty and grows.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/camera/camera.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/player/bullet.h"
#include "game/player/object_pool.h"
#include "game/player/player_controller.h"
#include "game/player/player_gun.h"
#include "tests/player/range_run.h"

namespace gf::game::testing {
namespace {

constexpr const char* kPlayer = "/MovementBase/Player";
constexpr const char* kGun = "/MovementBase/Player/PlayerGun";
constexpr float kTowerFaceX = 2.f;  // the tower's face towards the player
constexpr float kBulletRadius = 0.1f;

// Press at frame 5 (which also starts play), release at `upFrame`.
std::string Tap(int upFrame) {
  return "5 down 540 900\n" + std::to_string(upFrame) + " up\n";
}

engine::SceneObject& Model(engine::SceneObject* bullet) {
  return bullet->transform().children().at(0)->object();
}

bool Hit(engine::SceneObject* bullet) {
  return !Model(bullet).IsActive() && bullet->Find<engine::RigidBody>()->kinematic;
}

int CountHit(const std::vector<engine::SceneObject*>& bullets) {
  int n = 0;
  for (auto* b : bullets) n += Hit(b) ? 1 : 0;
  return n;
}

TEST(RangeScenario, SceneLoadsWithEveryTemplateAndTheEquippedGun) {
  RangeRun run({.gunIndex = 3, .script = {}});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(2);
  auto* gun = run.Get<PlayerGun>(kGun);
  EXPECT_EQ(gun->gunType, GunTypes::Deagle);
  EXPECT_FLOAT_EQ(gun->bulletSpeed, 70.f);  // from guns/deagle.json, not the template
  EXPECT_EQ(gun->muzzle(), run.Find(std::string(kGun) + "/Muzzles/DeagleMuzzle"));
  EXPECT_TRUE(run.Find(std::string(kGun) + "/Models/Deagle")->IsActive());
  EXPECT_FALSE(run.Find(std::string(kGun) + "/Models/ShotGun")->IsActive());
  // Placed facing the tower's axis.
  EXPECT_NEAR(run.Find(kPlayer)->transform().forward().x, -1.f, 1e-4f);
}

TEST(RangeScenario, GlassBurstsShowTheGlassMaterialAlsoWhenMadeByGrowth) {
  RangeRun run({.gunIndex = 0, .script = {}});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(1);
  // The pool's glassMaterial (materials/glass_shards.json) replaces the template's own material.
  for (int i = 0; i < 2; ++i) {
    engine::SceneObject* burst = ObjectPool::instance->GetPooledObject(ObjectTypes::GlassParticle);
    ASSERT_NE(burst, nullptr);
    const auto& material = burst->Find<engine::ParticleSystem>()->material;
    EXPECT_EQ(material.path, "materials/glass_shards.json");
    ASSERT_TRUE(material);
    EXPECT_NEAR(material->material.color.r, 0xbf / 255.f, 1e-3f);
    EXPECT_NEAR(material->material.color.a, 0xcc / 255.f, 1e-3f);
  }
  EXPECT_EQ(run.Copies(ObjectTypes::GlassParticle).size(), 2u);
}

// The two level scenes: the player stands under the movement base on the pivot's right-hand side,
// and the first press and release of play fires at the tower.
class LevelScene : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelScene, FirstTapStartsPlayAndFiresAtTheTower) {
  RangeRun run({.scene = GetParam(), .gunIndex = 3, .script = Tap(8)});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(9);
  auto* controller = run.Get<PlayerController>(kPlayer);
  EXPECT_TRUE(controller->alive());
  EXPECT_NEAR(controller->angleRoundBase(), 0.f, 1e-3f);
  EXPECT_EQ(GameManager::instance->currentGameState, GameStates::InGame);
  ASSERT_EQ(run.InUse(ObjectTypes::PlayerBullet).size(), 1u);
  engine::SceneObject* bullet = run.InUse(ObjectTypes::PlayerBullet)[0];
  run.Frames(40);
  EXPECT_TRUE(Hit(bullet)) << "the tower stops the bullet";
  // The tower's face, or the balcony in front of it (its railing stands 1.2 out).
  EXPECT_LT(bullet->transform().position().x, 7.5f);
  // The level's still gate stands in the line of fire: one spark for the bullet and each copy.
  EXPECT_GT(run.InUse(ObjectTypes::PlayerBullet).size(), 1u);
  EXPECT_EQ(run.InUse(ObjectTypes::BulletHitParticle).size(), run.InUse(ObjectTypes::PlayerBullet).size());
}

// Space in a level scene also refreshes the enemy list, which wins a level without enemies; the
// range scene has none of that.
TEST(RangeScenario, BulletFollowViewThrowsTheTemplatesTargetAndLHandsTheCameraBack) {
  RangeRun run({.gunIndex = 3, .script = "6 key space\n" + Tap(8) + "40 key l\n"});
  ASSERT_TRUE(run.ok()) << run.error();
  const std::string target = std::string(kPlayer) + "/BulletFollowTarget";
  run.Frames(9);
  EXPECT_TRUE(run.Find(target)->IsActive());
  EXPECT_TRUE(run.Find(target + "/FollowCam")->IsActive()) << "child 1 carries the view's camera";
  EXPECT_FALSE(run.Find("/CameraDirector")->IsActive());
  run.Frames(10);
  // Thrown along the muzzle at 0.4 of the deagle's 70 units/s.
  EXPECT_NEAR(run.Get<engine::RigidBody>(target)->velocity().x, -28.f, 0.5f);
  run.Frames(22);  // past the L key
  EXPECT_TRUE(run.Find("/CameraDirector")->IsActive());
  EXPECT_FALSE(run.Find(target + "/FollowCam")->IsActive());
  EXPECT_TRUE(run.Get<engine::RigidBody>(target)->kinematic);
  EXPECT_TRUE(run.Find(target)->IsActive()) << "the target stays where it is";
}

// Wherever the drags take the player (round the tower, to the top and the bottom of its height
// range), the play camera shows the gun and the part of the tower it aims at.
TEST_P(LevelScene, ThePlayCameraKeepsTheGunAndItsAimInView) {
  // Start, then: right and up for 4 s (to the top), left and down for 5 s (to the bottom).
  RangeRun run({.scene = GetParam(),
                .gunIndex = 0,
                .script = "5 down 540 900\n6 up\n10 down 540 900\n11 move 840 1700\n250 up\n"
                          "260 down 540 900\n261 move 240 100\n560 up\n"});
  ASSERT_TRUE(run.ok()) << run.error();
  const auto* range = run.Get<PlayerController>(kPlayer);
  auto inView = [&](const char* when) {
    SCOPED_TRACE(when);
    const auto* camera = run.Get<engine::Camera>("/GameCamera");
    const engine::Transform& muzzle = run.Get<PlayerGun>(kGun)->muzzle()->transform();
    const glm::vec3 aim{0.f, muzzle.position().y, 0.f};  // the tower's axis at the gun's height
    for (glm::vec3 world : {muzzle.position(), aim}) {
      const glm::vec3 screen = camera->WorldToScreen(world);
      EXPECT_GT(screen.z, 0.5f) << "behind the camera";
      EXPECT_GT(screen.x, 0.f);
      EXPECT_LT(screen.x, 1080.f);
      EXPECT_GT(screen.y, 1920.f * 0.1f);
      EXPECT_LT(screen.y, 1920.f * 0.9f);
    }
  };
  // The player's body rides below the view, so it never hides the tower.
  auto bodyBelowView = [&](const char* when) {
    SCOPED_TRACE(when);
    const auto* camera = run.Get<engine::Camera>("/GameCamera");
    const engine::Transform& body = run.Find(std::string(kPlayer) + "/Body")->transform();
    const glm::vec3 top = body.position() + body.up() * 0.65f;  // the dome's top
    EXPECT_LT(camera->WorldToScreen(top).y, 0.f);
  };
  run.Frames(8);
  inView("at the start");
  bodyBelowView("at the start");
  run.Frames(245);
  EXPECT_NEAR(run.Find(kPlayer)->transform().position().y, range->playerPosMinMaxY.y, 1e-3f) << "at the top";
  inView("at the top, a quarter turn round");
  run.Frames(310);
  EXPECT_NEAR(run.Find(kPlayer)->transform().position().y, range->playerPosMinMaxY.x, 1e-3f)
      << "at the bottom";
  inView("at the bottom");
  bodyBelowView("at the bottom");
}

// After a win the gun is put away and the win camera, riding with the spinning base, films the
// player's body rising and bobbing in front of the tower.
TEST_P(LevelScene, TheWinCameraFilmsThePlayersVictoryMotion) {
  RangeRun run({.scene = GetParam(), .gunIndex = 0, .script = Tap(6)});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(10);
  LevelManager::instance->LevelCompleted();
  run.Frames(120);  // past the 1.5 s blend
  const auto* level = LevelManager::instance.get();
  const float bobSeconds = 100.f / level->endLevelUpDownSpeed;
  float lowest = 1e9f, highest = -1e9f;
  for (int step = 0; step < 16; ++step) {  // two whole bobs, down and up
    run.Frames(static_cast<int>(bobSeconds * 60.f / 4.f));
    const auto* camera = run.Get<engine::Camera>("/GameCamera");
    const glm::vec3 body = run.Find(std::string(kPlayer) + "/Body")->transform().position();
    const glm::vec3 screen = camera->WorldToScreen(body);
    SCOPED_TRACE("step " + std::to_string(step));
    EXPECT_GT(screen.z, 0.5f) << "behind the camera";
    EXPECT_GT(screen.x, 1080.f * 0.2f);
    EXPECT_LT(screen.x, 1080.f * 0.8f);
    EXPECT_GT(screen.y, 1920.f * 0.05f);
    EXPECT_LT(screen.y, 1920.f * 0.9f);
    lowest = std::min(lowest, screen.y);
    highest = std::max(highest, screen.y);
  }
  EXPECT_GT(highest - lowest, 1920.f * 0.15f) << "the bob shows on screen";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScene,
                         ::testing::Values("assets/scenes/level_1.json", "assets/scenes/level_2.json"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Level1" : "Level2"); });

TEST(RangeScenario, ReleaseFiresAVolleyFromTheMuzzleThatHitsTheTowerAndLeavesEffects) {
  RangeRun run({.gunIndex = 0, .script = Tap(8)});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(8);
  EXPECT_TRUE(run.InUse(ObjectTypes::PlayerBullet).empty());

  run.Frames(1);  // the release frame
  const auto bullets = run.InUse(ObjectTypes::PlayerBullet);
  ASSERT_EQ(bullets.size(), 10u);
  const engine::Transform& muzzle = run.Get<PlayerGun>(kGun)->muzzle()->transform();
  for (auto* b : bullets) {
    EXPECT_LT(glm::distance(b->transform().position(), muzzle.position()), 1e-3f) << b->Path();
    EXPECT_NEAR(glm::length(b->Find<engine::RigidBody>()->velocity()), 45.f, 45.f * 0.25f);
  }
  // The release's first bullet flies exactly along the muzzle.
  const glm::vec3 firstVelocity = bullets[0]->Find<engine::RigidBody>()->velocity();
  EXPECT_LT(glm::distance(firstVelocity, muzzle.forward() * 45.f), 1e-3f);

  run.Frames(6);  // 0.1 s: 4.5 units of the 7.4 to the tower
  EXPECT_EQ(CountHit(bullets), 0);
  EXPECT_LT(bullets[0]->transform().position().x, 9.f);

  run.Frames(14);  // 0.33 s after the release: all have arrived
  const int hits = CountHit(bullets);
  EXPECT_GE(hits, 8);  // the widest bullets may pass beside the tower
  EXPECT_TRUE(Hit(bullets[0]));
  EXPECT_NEAR(bullets[0]->transform().position().x, kTowerFaceX + kBulletRadius, 0.15f);
  EXPECT_EQ(static_cast<int>(run.InUse(ObjectTypes::BulletHitParticle).size()), hits);
  const glm::vec3 firstEffectAt = run.InUse(ObjectTypes::BulletHitParticle)[0]->transform().position();
  EXPECT_LT(firstEffectAt.x, kTowerFaceX + 0.5f);
  // The sparks fly from the hit, not from wherever the pooled copy stood when it was taken.
  for (auto* effect : run.InUse(ObjectTypes::BulletHitParticle)) {
    const auto* sparks = effect->Find<engine::ParticleSystem>();
    ASSERT_GT(sparks->particleCount(), 0) << effect->Path();
    for (const engine::LiveParticle& p : sparks->particles())
      EXPECT_LT(glm::distance(p.position, effect->transform().position()), 1.5f) << effect->Path();
  }

  run.Frames(60);  // effects play 0.6 s and return themselves
  EXPECT_TRUE(run.InUse(ObjectTypes::BulletHitParticle).empty());
  run.Frames(90);  // the hit bullets' 2-second wait is over
  for (auto* b : bullets) {
    if (!Hit(b) && b->IsActive()) continue;  // a miss still flying out its lifetime
    EXPECT_FALSE(b->IsActive()) << b->Path();
    EXPECT_TRUE(Model(b).IsActive()) << "the model shows again when free";
    EXPECT_FALSE(b->Find<engine::RigidBody>()->kinematic);
  }
}

TEST(RangeScenario, PoolGrowsByExactlyWhatIsInUseAtOnce) {
  // Three volleys: the second while the first ten wait out their hit, the third once every copy is
  // free again (a bullet that missed, or that a neighbour's hit flung away, flies out its 5 s
  // lifetime: the second volley's are back by frame 341).
  RangeRun run({.gunIndex = 0, .script = Tap(8) + "40 down 540 900\n41 up\n350 down 540 900\n351 up\n"});
  ASSERT_TRUE(run.ok()) << run.error();
  EXPECT_TRUE(run.Copies(ObjectTypes::PlayerBullet).empty());  // pooledAmount 0
  run.Frames(9);
  EXPECT_EQ(run.Copies(ObjectTypes::PlayerBullet).size(), 10u);
  run.Frames(33);
  EXPECT_EQ(run.InUse(ObjectTypes::PlayerBullet).size(), 20u);
  EXPECT_EQ(run.Copies(ObjectTypes::PlayerBullet).size(), 20u);
  // Impact effects: the list is as long as the most ever playing at once.
  size_t mostEffects = 0;
  for (int i = 0; i < 60; ++i) {
    run.Frames(1);
    mostEffects = std::max(mostEffects, run.InUse(ObjectTypes::BulletHitParticle).size());
  }
  EXPECT_GT(mostEffects, 10u) << "the two volleys' effects overlap";
  EXPECT_EQ(run.Copies(ObjectTypes::BulletHitParticle).size(), mostEffects);
  run.Frames(350 - 102);
  EXPECT_TRUE(run.InUse(ObjectTypes::PlayerBullet).empty());
  EXPECT_TRUE(run.InUse(ObjectTypes::BulletHitParticle).empty());
  run.Frames(2);  // the third volley
  EXPECT_EQ(run.InUse(ObjectTypes::PlayerBullet).size(), 10u);
  EXPECT_EQ(run.Copies(ObjectTypes::PlayerBullet).size(), 20u) << "free copies are reused, none made";
  run.Frames(30);
  EXPECT_EQ(run.Copies(ObjectTypes::BulletHitParticle).size(), mostEffects);
  // Every copy lives under its kind's parent in the pool's root.
  for (auto* copy : run.Copies(ObjectTypes::PlayerBullet))
    EXPECT_EQ(copy->Path().rfind("/PooledObjects/PlayerBulletParent/", 0), 0u) << copy->Path();
}

TEST(RangeScenario, HitPushesTheNearbyDynamicBoxButNotTheFrozenOne) {
  RangeRun run({.gunIndex = 3, .script = Tap(8)});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(8);
  const glm::vec3 dynamicStart = run.Find("/DynamicBox")->transform().position();
  const glm::vec3 frozenStart = run.Find("/FrozenBox")->transform().position();
  run.Frames(30);
  const auto bullets = run.Copies(ObjectTypes::PlayerBullet);
  ASSERT_EQ(bullets.size(), 1u);
  ASSERT_TRUE(Hit(bullets[0]));
  const glm::vec3 hitAt = bullets[0]->transform().position();
  EXPECT_NEAR(hitAt.x, kTowerFaceX + kBulletRadius, 0.15f);

  const glm::vec3 dynamicNow = run.Find("/DynamicBox")->transform().position();
  const glm::vec3 moved = dynamicNow - dynamicStart;
  EXPECT_GT(glm::length(moved), 0.05f);
  EXPECT_GT(glm::dot(moved, dynamicStart - hitAt), 0.f) << "pushed away from the hit";
  EXPECT_EQ(run.Find("/FrozenBox")->transform().position(), frozenStart);
  EXPECT_EQ(glm::length(run.Get<engine::RigidBody>("/FrozenBox")->velocity()), 0.f);
}

TEST(RangeScenario, BulletThatStrikesNothingReturnsAfterItsLifetime) {
  // Climb far above the tower (the height stops at 30), then fire over it.
  RangeRun run({.gunIndex = 3, .script = "5 down 540 900\n6 move 540 1900\n400 up\n"});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(400);
  EXPECT_FLOAT_EQ(run.Find(kPlayer)->transform().position().y, 30.f);
  run.Frames(1);  // the release frame fires
  const auto bullets = run.InUse(ObjectTypes::PlayerBullet);
  ASSERT_EQ(bullets.size(), 1u);
  engine::SceneObject* bullet = bullets[0];
  run.Frames(5 * 60 - 3);  // just under 5 s: still flying, far beyond the tower
  EXPECT_TRUE(bullet->IsActive());
  EXPECT_FALSE(Hit(bullet));
  EXPECT_LT(bullet->transform().position().x, -100.f);
  EXPECT_TRUE(run.InUse(ObjectTypes::BulletHitParticle).empty());
  run.Frames(6);
  EXPECT_FALSE(bullet->IsActive());
  EXPECT_TRUE(Model(bullet).IsActive());
}

struct DragCase {
  const char* name;
  int dx, dy;  // pixels from the press point, held from frame 6
  int heldFrames;
  float yawChange;  // degrees of the movement base
  float height;     // the player's world height afterwards
};

class RangeDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(RangeDrag, DragTurnsTheBaseAndClimbsWithinTheRange) {
  const DragCase& c = GetParam();
  const int upFrame = 6 + c.heldFrames;
  RangeRun run({.gunIndex = 1,
                .script = "5 down 540 900\n6 move " + std::to_string(540 + c.dx) + " " +
                          std::to_string(900 + c.dy) + "\n" + std::to_string(upFrame) + " up\n"});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(upFrame + 1);
  // angularSensitivity 0.15 deg/s per pixel; a drag to the right lowers the angle.
  const float yaw = run.Find("/MovementBase")->transform().eulerDegrees().y;
  const float expectedYaw = std::fmod(360.f + c.yawChange, 360.f);
  EXPECT_NEAR(std::fmod(yaw + 180.f - expectedYaw + 720.f, 360.f) - 180.f, 0.f, 0.05f);
  const glm::vec3 player = run.Find(kPlayer)->transform().position();
  EXPECT_NEAR(player.y, c.height, 1e-3f);
  // Still on its cylinder round the base, radius 10, facing the axis.
  EXPECT_NEAR(std::hypot(player.x, player.z), 10.f, 1e-3f);
  EXPECT_EQ(run.InUse(ObjectTypes::PlayerBullet).size(), 1u) << "the release fired";
}

INSTANTIATE_TEST_SUITE_P(Drags, RangeDrag,
                         ::testing::Values(
                             // 300 px right for 1 s: -45 degrees; no climb.
                             DragCase{"Right", 300, 0, 60, -45.f, 5.f},
                             DragCase{"Left", -200, 0, 30, 15.f, 5.f},
                             // 300 px up at 0.01 units/s per pixel for 1 s: +3.
                             DragCase{"Up", 0, 300, 60, 0.f, 8.f},
                             // Inside the 30 px dead zones: nothing moves.
                             DragCase{"DeadZone", 29, -29, 60, 0.f, 5.f},
                             // Far down for 2 s stops at the lowest height.
                             DragCase{"DownToTheFloor", 0, -800, 120, 0.f, 2.f},
                             DragCase{"Diagonal", 300, 300, 60, -45.f, 8.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RangeScenario, WinEndsTheMp7BurstAndStartsTheWinMotion) {
  RangeRun run({.gunIndex = 2, .script = Tap(8)});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(9);
  EXPECT_TRUE(run.InUse(ObjectTypes::PlayerBullet).empty()) << "the first bullet waits 0.08 s";
  run.Frames(10);  // 0.167 s: two of six bullets out
  ASSERT_EQ(run.Copies(ObjectTypes::PlayerBullet).size(), 2u);
  const float baseYaw = run.Find("/MovementBase")->transform().eulerDegrees().y;

  LevelManager::instance->LevelCompleted();
  EXPECT_FALSE(run.Find(kGun)->IsActive());
  run.Frames(60);
  EXPECT_EQ(run.Copies(ObjectTypes::PlayerBullet).size(), 2u) << "no bullet after the win";
  EXPECT_EQ(GameManager::instance->currentGameState, GameStates::Win);
  EXPECT_NE(run.Find("/MovementBase")->transform().eulerDegrees().y, baseYaw) << "the base spins";
  // Up to 6 in 0.5 s, then down towards 4 over 2 s: 5.5 after 1 s.
  EXPECT_NEAR(run.Find(kPlayer)->transform().localPosition().y, 5.5f, 0.1f);
}

}  // namespace
}  // namespace gf::game::testing
