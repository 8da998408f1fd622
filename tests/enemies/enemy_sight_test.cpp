// The guard's sight and its state machine on the range: seeing during Begin, engaging, losing
// sight, searching, misses, and a stopped clock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "game/flow/game_manager.h"
#include "tests/enemies/enemy_range.h"

namespace gf::game::testing {
namespace {

constexpr int kGateLayerMask = 1 << 14;  // a layer nothing on the range is on

// Animator value that tells the guard's turning states apart: the tests read 2 for searching and 1
// once it is idle.
float Blend(Enemy& e) {
  return e.anim->GetFloat("Blend");
}

// Angle between the guard's facing and the horizontal direction to the player, in degrees.
float AimError(EnemyRange& r) {
  // Height is dropped so that a player above or below adds no error. The clamp further down keeps
  // a dot product rounded just past 1 from making acos return NaN.
  const glm::vec3 to = r.player().transform().position() - r.enemy().transform().position();
  const glm::vec3 flat = glm::normalize(glm::vec3(to.x, 0.f, to.z));
  const glm::vec3 facing = r.enemy().transform().forward();
  return glm::degrees(std::acos(std::clamp(glm::dot(flat, facing), -1.f, 1.f)));
}

TEST(EnemySight, APlayerInViewIsSeenDuringBeginAndTheFirstShotComesTriggerDelayPlusFireRateAfterThePress) {
  EnemyRange r("enemy_range.json", {"90 down 540 1500", "91 up"});
  Enemy& guard = r.enemy();
  guard.triggerDelay = 0.5f;
  guard.fireRate = 0.75f;
  r.Frames(60);
  EXPECT_EQ(GameManager::instance->currentGameState, GameStates::Begin);
  EXPECT_TRUE(guard.isPlayerDetected) << "the sight routine runs before play";
  EXPECT_FALSE(guard.isEnemyTriggered);
  EXPECT_EQ(guard.timer, 0.f) << "the noticing time counts only in play";
  EXPECT_EQ(r.EnemyBulletsOut(), 0);

  // 60 + 31 = 91 frames have then run; counted from 0, the last one is frame 90.
  r.Frames(31);  // the press is read in frame 90
  ASSERT_EQ(GameManager::instance->currentGameState, GameStates::InGame);
  const int frames = r.FramesUntil([&] { return r.EnemyBulletsOut() > 0; });
  // 0.5 s of noticing plus 0.75 s to the first shot is 1.25 s, or 75 frames, give or take two.
  EXPECT_NEAR(frames / 60.f, 1.25f, 2.f / 60.f);
  EXPECT_TRUE(guard.isEnemyTriggered);
}

struct BlockerCase {
  const char* layer;
  bool trigger;
  bool blocks;
};

class EnemySightBlockers : public ::testing::TestWithParam<BlockerCase> {};

TEST_P(EnemySightBlockers, AColliderOnAMaskedLayerBetweenEyeAndPlayerBlocksSight) {
  const BlockerCase c = GetParam();
  EnemyRange r;
  r.Wall(c.layer, c.trigger);
  r.Frames(30);
  EXPECT_EQ(r.enemy().isPlayerDetected, !c.blocks);
  // The ray passes through a wall on an unmasked layer, so what it hits is then the player behind
  // it.
  EXPECT_EQ(r.enemy().hit.object->name(), c.blocks ? "Wall" : "Player");
}

INSTANTIATE_TEST_SUITE_P(Layers, EnemySightBlockers,
                         ::testing::Values(BlockerCase{"World", false, true},
                                           BlockerCase{"World", true, true},  // a building part's trigger box
                                           BlockerCase{"EnemyAvoidLook", false, true},
                                           BlockerCase{"Gate", false, false},
                                           BlockerCase{"Enemy", false, false}));

TEST(EnemySight, ARayThatHitsNothingLeavesTheLastResultStanding) {
  {
    // This run ends with its block, before the next range is built, since the managers are reached
    // through static instance pointers.
    EnemyRange r;
    r.enemy().layerMask = kGateLayerMask;
    r.Frames(60);
    EXPECT_FALSE(r.enemy().isPlayerDetected) << "a player never seen stays unseen";
  }
  EnemyRange r;
  Enemy& guard = r.enemy();
  r.StartPlay();
  ASSERT_GT(r.FramesUntil([&] { return guard.isEnemyTriggered; }), 0);
  guard.layerMask = kGateLayerMask;
  r.Wall();  // would block, but the ray no longer sees its layer either
  int shots = 0;
  for (int i = 0; i < 360; ++i) {
    const float before = guard.timer;
    r.Frames(1);
    // Firing puts the timer back to 0, so a fall in its value marks a shot. 360 frames are 6 s; at
    // a fire rate of 0.5, for example, that is 12 shots, give or take one.
    shots += guard.timer < before;
  }
  EXPECT_TRUE(guard.isPlayerDetected);
  EXPECT_TRUE(guard.isEnemyTriggered);
  EXPECT_NEAR(shots, 6.f / guard.fireRate, 1.f) << "the engaged enemy keeps firing";
}

TEST(EnemySight, SightLostWhileNoticingReturnsToIdleAndALaterSightStartsFromZero) {
  EnemyRange r;
  Enemy& guard = r.enemy();
  guard.triggerDelay = 1.f;
  // Time for a sight cast or two, so the guard has already seen the player when play starts.
  r.Frames(12);
  r.StartPlay();
  r.Frames(30);  // half the noticing time
  ASSERT_TRUE(guard.isPlayerDetected);
  ASSERT_GT(guard.timer, 0.4f);
  engine::SceneObject* wall = r.Wall();
  // A cast comes every 6 frames, so a change in view shows within 7.
  ASSERT_GT(r.FramesUntil([&] { return !guard.isPlayerDetected; }, 7), 0);
  EXPECT_EQ(guard.timer, 0.f);
  EXPECT_FALSE(guard.isEnemyTriggered);
  r.Frames(1);
  EXPECT_EQ(Blend(guard), 1.f) << "idle: turning back";

  wall->Activate(false);
  ASSERT_GT(r.FramesUntil([&] { return guard.isPlayerDetected; }, 7), 0);
  const int frames = r.FramesUntil([&] { return guard.isEnemyTriggered; });
  EXPECT_NEAR(frames / 60.f, 1.f, 2.f / 60.f) << "the noticing time starts again from 0";
}

TEST(EnemySight, SearchingFollowsThePlayerWithoutFiringForIdleDelayThenTurnsBack) {
  EnemyRange r;
  Enemy& guard = r.enemy();
  guard.idleDelay = 1.5f;
  guard.fireRate = 0.4f;
  r.StartPlay();
  ASSERT_GT(r.FramesUntil([&] { return guard.isEnemyTriggered; }), 0);
  // 40 wide, so it still hides the player after the base has turned by 40 degrees.
  r.Wall("World", false, 40.f);
  ASSERT_GT(r.FramesUntil([&] { return !guard.isPlayerDetected; }, 7), 0);
  // The player moves a quarter turn round the base: the guard keeps turning after it.
  engine::SceneObject& base = r.Object("/MovementBase");
  base.transform().SetEulerDegrees({0.f, -40.f, 0.f});
  // Bullets already in flight may return during the search, so the count may fall but not rise.
  const int bulletsBefore = r.EnemyBulletsOut();
  int searching = 0;
  while (guard.isEnemyTriggered && searching < 200) {
    r.Frames(1);
    ++searching;
    EXPECT_LE(r.EnemyBulletsOut(), bulletsBefore) << "a searching enemy holds its fire";
  }
  EXPECT_NEAR(searching / 60.f, 1.5f, 2.f / 60.f);
  EXPECT_LT(AimError(r), 3.f) << "it turned toward the player's new place while searching";
  // In the frame that ends the search the value is still the searching one; it reads 1 later, when
  // the guard is idle.
  EXPECT_EQ(Blend(guard), 2.f);

  r.Frames(120);
  EXPECT_EQ(Blend(guard), 1.f);
  EXPECT_NEAR(r.YawOf(guard.object()), 90.f, 1.f) << "back to its first facing";
}

TEST(EnemySight, SeenAgainWhileSearchingItReengagesAndFiresAFireRateLater) {
  EnemyRange r;
  Enemy& guard = r.enemy();
  // A long noticing time, so that starting it again would show: the guard would need another 60
  // frames before it could engage.
  guard.triggerDelay = 1.f;
  guard.fireRate = 0.5f;
  r.StartPlay();
  ASSERT_GT(r.FramesUntil([&] { return guard.isEnemyTriggered; }), 0);
  engine::SceneObject* wall = r.Wall();
  ASSERT_GT(r.FramesUntil([&] { return !guard.isPlayerDetected; }, 7), 0);
  r.Frames(20);
  wall->Activate(false);
  ASSERT_GT(r.FramesUntil([&] { return guard.isPlayerDetected; }, 7), 0);
  EXPECT_TRUE(guard.isEnemyTriggered) << "no new noticing time";
  EXPECT_LT(guard.timer, 1.f / 60.f) << "seeing again restarts the timer";
  float last = guard.timer;
  // Bullets from before the wall may still be out, so the shot is read from the timer and not from
  // their count.
  const int frames = r.FramesUntil([&] {  // the shot sets the timer back to 0
    const bool shot = guard.timer < last;
    last = guard.timer;
    return shot;
  });
  EXPECT_NEAR(frames / 60.f, 0.5f, 2.f / 60.f);
}

TEST(EnemySight, TheSightRayIsCastTenTimesASecondNotEveryFrame) {
  EnemyRange r;
  Enemy& guard = r.enemy();
  engine::Transform& base = r.Object("/MovementBase").transform();
  std::vector<int> changes;
  glm::vec3 last = guard.direction;
  for (int frame = 1; frame <= 60; ++frame) {
    // 0.2 degrees a frame gives each cast a new direction, so a change in direction marks a cast.
    base.SetEulerDegrees({0.f, frame * 0.2f, 0.f});  // the player moves every frame
    r.Frames(1);
    if (guard.direction != last) changes.push_back(frame);
    last = guard.direction;
  }
  // 60 frames at one cast per 6 make 10; where the first one falls can shift that by one. The gaps
  // must still be exactly 6.
  ASSERT_GE(changes.size(), 9u);
  EXPECT_LE(changes.size(), 11u);
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 6);
}

TEST(EnemySight, AtTimeScaleZeroTheEnemyStandsStill) {
  EnemyRange r;
  Enemy& guard = r.enemy();
  guard.triggerDelay = 0.5f;
  r.StartPlay();
  r.Frames(12);
  r.Object("/MovementBase").transform().SetEulerDegrees({0.f, -30.f, 0.f});  // something to turn to
  r.Frames(3);
  // Stopped after 15 frames, half of the 0.5 s noticing time, so the guard is caught with its
  // timer part way. With the clock running, the 240 frames below would be ample to trigger it.
  r.run.engine().time().timeScale = 0.f;
  const float timer = guard.timer;
  const bool triggered = guard.isEnemyTriggered;
  const glm::quat facing = guard.transform().rotation();
  const glm::vec3 direction = guard.direction;
  r.Object("/MovementBase").transform().SetEulerDegrees({0.f, 30.f, 0.f});
  r.Frames(240);
  EXPECT_EQ(guard.timer, timer);
  EXPECT_EQ(guard.isEnemyTriggered, triggered);
  EXPECT_EQ(guard.transform().rotation(), facing);
  EXPECT_EQ(guard.direction, direction) << "the sight routine's wait stands still too";
  EXPECT_EQ(r.EnemyBulletsOut(), 0);

  r.run.engine().time().timeScale = 1.f;
  // Half a second is about five casts, so the moved player is picked up: the stop only paused the
  // sight routine.
  r.Frames(30);
  EXPECT_NE(guard.direction, direction);
}

}  // namespace
}  // namespace gf::game::testing
