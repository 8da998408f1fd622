// The guard's shots, the hits it takes, its bar, and its death as a ragdoll that counts the kill
// and wins the level.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ragdoll/ragdoll.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/flow/enemy_manager.h"
#include "game/flow/event_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/player/bullet.h"
#include "game/player/object_pool.h"
#include "tests/enemies/enemy_range.h"

namespace gf::game::testing {
namespace {

// The game screen's enemy counter ("killed/total"): Canvas, child 1, 0, 0, 0, 0.
std::string CounterText(EnemyRange& r) {
  engine::Transform* t = &r.Object("/Canvas").transform();
  // Once t is null it stays null for the remaining steps, so a canvas laid out another way ends in
  // "(no counter)" and a failed comparison.
  for (size_t i : {1, 0, 0, 0, 0}) t = t ? t->Child(i) : nullptr;
  const engine::Label* label = t ? t->object().Find<engine::Label>() : nullptr;
  return label ? label->GetText() : "(no counter)";
}

// Listens to OnWin for as long as it lives and keeps what the game looked like inside the
// callback. The subscription holds this object's address, so it must stay in place and not be
// copied. Declare it after the EnemyRange, so that it unsubscribes before the range it points to
// is torn down. With range null, the counter text is not read.
struct WinWatch {
  EnemyRange* range = nullptr;
  int wins = 0;
  int killedAtWin = -1;
  std::string counterAtWin;
  void Count(GameStates s) {
    if (s != GameStates::Win) return;
    ++wins;
    killedAtWin = EnemyManager::instance->killedEnemy;
    if (range) counterAtWin = CounterText(*range);
  }
  WinWatch() { EventManager::OnWin.Subscribe(GameStateHandler::Of(this, &WinWatch::Count)); }
  ~WinWatch() { EventManager::OnWin.Unsubscribe(GameStateHandler::Of(this, &WinWatch::Count)); }
};

// First active bullet in the parent's child order, which need not be the latest one fired; null
// when none is out.
Bullet* FlyingEnemyBullet(EnemyRange& r) {
  engine::SceneObject* parent = r.scene().FindPath("/PooledObjects/EnemyBulletParent");
  for (const engine::Transform* t : parent->transform().children())
    if (t->object().IsActive()) return t->object().Find<Bullet>();
  return nullptr;
}

TEST(EnemyFire, EachShotFliesFromTheEyeAlongTheSightLineWithTheEnemysDamage) {
  EnemyRange r;
  Enemy& guard = r.enemy();
  guard.bulletHitDamage = 12.f;
  guard.bulletSpeed = 20.f;
  // Whatever the pooled bullets carried before.
  for (const engine::Transform* t : r.Object("/PooledObjects/EnemyBulletParent").transform().children())
    t->object().Find<Bullet>()->damage = 999.f;
  r.StartPlay();
  ASSERT_GT(r.FramesUntil([&] { return r.EnemyBulletsOut() > 0; }), 0);
  Bullet* bullet = FlyingEnemyBullet(r);
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->damage, 12.f);
  EXPECT_EQ(guard.shootDirection, guard.direction);
  const glm::vec3 v = bullet->rb->velocity();
  EXPECT_NEAR(glm::length(v), 20.f, 1e-3f);
  EXPECT_NEAR(glm::dot(glm::normalize(v), guard.direction), 1.f, 1e-4f);
  // The shot is seen only after its frame has run. At 20 units a second, 1/60 s of flight is 0.33
  // units, so the expected place is that far beyond the eye point.
  EXPECT_LT(glm::distance(bullet->transform().position(), guard.EyePoint() + guard.direction * 20.f / 60.f),
            0.5f)
      << "it left from the eye point";
  EXPECT_EQ(guard.anim->currentStateName(), "Shoot") << "the shot's animation trigger";
}

TEST(EnemyFire, EnemyBulletsHurtThePlayerUntilTheLevelIsLost) {
  EnemyRange r;
  Enemy& guard = r.enemy();
  guard.bulletHitDamage = 25.f;
  guard.fireRate = 0.3f;
  r.StartPlay();
  const float start = r.player().health();
  ASSERT_GT(r.FramesUntil([&] { return r.player().health() < start; }), 0);
  EXPECT_EQ(r.player().health(), start - 25.f);
  ASSERT_GT(r.FramesUntil([&] { return !r.player().alive(); }), 0);
  EXPECT_EQ(GameManager::instance->currentGameState, GameStates::Lose);
  EXPECT_TRUE(LevelManager::instance->isLevelEnd);
  const float timer = guard.timer;
  r.Frames(180);  // long enough for every bullet out to return
  EXPECT_EQ(guard.timer, timer) << "the enemy stands down outside play";
  EXPECT_EQ(r.EnemyBulletsOut(), 0) << "nothing fires after the loss";
}

// One hit on a guard with 100 health; fill is the bar's expected share and is not read when the
// hit kills.
struct HitCase {
  float damage;
  bool dies;
  float fill;
};

class EnemyHits : public ::testing::TestWithParam<HitCase> {};

TEST_P(EnemyHits, HealthAtOrBelowZeroKillsOtherwiseTheBarShowsWhatIsLeft) {
  const HitCase c = GetParam();
  EnemyRange r;
  Enemy& guard = r.enemy();
  ASSERT_EQ(guard.totalHealth, 100.f);
  EXPECT_EQ(guard.healthFillImage->GetFillAmount(), 1.f);
  guard.GetHit(c.damage);
  EXPECT_EQ(guard.isAlive, !c.dies);
  EXPECT_EQ(guard.healthBarParent->IsActive(), !c.dies);
  if (!c.dies) {
    EXPECT_FLOAT_EQ(guard.healthFillImage->GetFillAmount(), c.fill);
  }
}

// 30 damage leaves 70 of 100, a fill of 0.7, and 99 leaves 0.01, still alive. 100 lands exactly on
// zero, the boundary that must kill, and 250 goes past it.
INSTANTIATE_TEST_SUITE_P(Damage, EnemyHits,
                         ::testing::Values(HitCase{30.f, false, 0.7f}, HitCase{99.f, false, 0.01f},
                                           HitCase{100.f, true, 0.f}, HitCase{250.f, true, 0.f}));

TEST(EnemyHits, APlayerBulletEnteringTheHitBoxDealsItsDamageAndPlaysItsHit) {
  EnemyRange r;
  Enemy& guard = r.enemy();
  engine::SceneObject* taken = ObjectPool::instance->GetPooledObject(ObjectTypes::PlayerBullet);
  Bullet* bullet = taken->Find<Bullet>();
  // Starts 6 units out and covers 40 / 60 = 0.67 units a frame, so it needs about nine frames to
  // reach the guard, well within the limit of 30.
  bullet->ResetBullet({6.f, 3.f, 0.f}, {-1.f, 0.f, 0.f});
  bullet->damage = 35.f;
  bullet->rb->SetVelocity({-40.f, 0.f, 0.f});
  ASSERT_GT(r.FramesUntil([&] { return guard.health < 100.f; }, 30), 0);
  EXPECT_EQ(guard.health, 65.f);
  EXPECT_FALSE(bullet->isModelShown()) << "the bullet played its hit";
  r.Frames(10);
  EXPECT_EQ(guard.health, 65.f) << "one bullet, one hit";
}

TEST(EnemyDeath, TheLastDeathWinsBeforeTheCounterChangesAndLeavesALimpRagdoll) {
  EnemyRange r;
  WinWatch watch;
  watch.range = &r;
  Enemy& guard = r.enemy();
  r.StartPlay();
  r.Frames(5);
  ASSERT_EQ(CounterText(r), "0/1");
  guard.GetHit(100.f);

  // No frame runs between GetHit and these checks: the count, the win event, the counter refresh
  // and the switch to the ragdoll all happen inside that call.
  EXPECT_EQ(watch.wins, 1);
  EXPECT_EQ(watch.killedAtWin, 1) << "the kill is counted before the refresh";
  EXPECT_EQ(watch.counterAtWin, "0/1") << "OnWin's subscribers run before the counter changes";
  EXPECT_EQ(CounterText(r), "1/1");
  EXPECT_TRUE(guard.ragdollController->isDead());
  EXPECT_FALSE(guard.hitboxCollider->enabled());
  EXPECT_FALSE(guard.enabled());
  EXPECT_FALSE(guard.healthBarParent->IsActive());

  // A second bullet in the same frame: health drops, the death does not run again.
  guard.GetHit(10.f);
  // GetHit still subtracts from a dead guard: 0 - 10 = -10. Only the death steps are held back.
  EXPECT_EQ(guard.health, -10.f);
  EXPECT_EQ(EnemyManager::instance->killedEnemy, 1);
  EXPECT_EQ(watch.wins, 1);

  // The ragdoll needs frames to fall. Its hips must drop by more than 0.5 yet stay above 1.9, just
  // under the platform's top at 2.
  const float hips = r.Object("/Enemies/Guard/Hips").transform().position().y;
  r.Frames(120);
  EXPECT_LT(r.Object("/Enemies/Guard/Hips").transform().position().y, hips - 0.5f) << "it fell";
  EXPECT_GT(r.Object("/Enemies/Guard/Hips").transform().position().y, 1.9f) << "onto its platform";
}

// Both hits land without a frame between them. The first makes the count 1 of 2 and raises
// nothing; the second makes it 2 of 2 and raises the win inside its own call. The last frames
// check that no later update raises it again.
TEST(EnemyDeath, TwoDeathsInOneFrameRaiseOneWin) {
  EnemyRange r("two_guards.json");
  WinWatch watch;
  ASSERT_EQ(EnemyManager::instance->totalEnemy, 2);
  r.StartPlay();
  r.Frames(3);
  r.enemy("/Enemies/Guard").GetHit(100.f);
  EXPECT_EQ(watch.wins, 0) << "the other guard still holds the level";
  r.enemy("/Enemies/Lookout").GetHit(100.f);
  EXPECT_EQ(watch.wins, 1);
  EXPECT_EQ(EnemyManager::instance->killedEnemy, 2);
  r.Frames(2);
  EXPECT_EQ(watch.wins, 1);
}

TEST(EnemyFloor, AnEnemyFallsWhenItsFloorsPlatformGoes) {
  EnemyRange r;
  Enemy& guard = r.enemy();
  // Half a second to settle, so that the fall measured below comes from the platform's removal
  // alone.
  r.Frames(30);
  EXPECT_NEAR(guard.transform().position().y, 2.f, 0.05f) << "the platform holds it up";
  r.Object("/Platform").Activate(false);  // what a floor's final destruction does
  r.Frames(90);
  EXPECT_NEAR(guard.transform().position().y, 0.f, 0.1f) << "it fell to the ground below";
  EXPECT_TRUE(guard.isAlive);

  // Killed down there, the ragdoll lies on the ground.
  guard.GetHit(100.f);
  r.Frames(120);
  EXPECT_LT(r.Object("/Enemies/Guard/Hips").transform().position().y, 0.4f);
}

// Released building pieces are World-layer bodies; the enemy's hit box is the trigger they fall
// into, and the entered collider leads to the Enemy, which is what a piece looks for.
class EntryProbe : public engine::Component {
  GF_COMPONENT(EntryProbe)
 public:
  int enemyEntries = 0;
  void OnTriggerEntry(const engine::TriggerHit& hit) override {
    // The entered collider may sit on a child of the guard, so the search climbs its parents; a
    // collider with no Enemy above it is not counted.
    if (hit.object && hit.object->FindInParents<Enemy>()) ++enemyEntries;
  }
};
// No fields to expose, but GF_COMPONENT declares Reflect, so it needs a body.
void EntryProbe::Reflect(engine::TypeBuilder<EntryProbe>&) {}

TEST(EnemyFloor, AFallingPieceEntersTheEnemysHitBox) {
  EnemyRange r;
  engine::SceneObject* piece = r.scene().CreateObject("Piece");
  piece->transform().SetPosition({0.f, 6.f, 0.f});
  piece->Attach<engine::RigidBody>()->SetMass(5.f);
  piece->Attach<engine::BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
  auto* probe = piece->Attach<EntryProbe>();
  ASSERT_GT(r.FramesUntil([&] { return probe->enemyEntries > 0; }, 90), 0);
  EXPECT_EQ(probe->enemyEntries, 1);
}

}  // namespace
}  // namespace gf::game::testing
