// The gun's set-up and its four firing patterns, through the real frame loop.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/rigid_body.h"
#include "game/flow/camera_manager.h"
#include "game/flow/event_manager.h"
#include "game/player/bullet.h"
#include "game/player/spread_pattern.h"
#include "tests/player/player_world.h"

namespace gf::game::testing {
namespace {

// One volley shape with its expected table: indices are the bullets at which the bound grows, and
// bounds needs one value for each of the capacity bullets.
struct VolleyRow {
  int32_t capacity, stateCount;
  std::vector<int32_t> indices;
  std::vector<float> bounds;  // per bullet; bullet 0 flies straight whatever its bound
};

// In these rows the bound grows every capacity / stateCount bullets, rounded up, by 12 /
// stateCount degrees. Ten bullets in 3 states give groups of 4 and steps of 4, so bullets 0, 4 and
// 8 start the bounds 4, 8 and 12. Four bullets in 3 states give groups of 2, so the third step has
// no bullet and the bound ends at 8.
TEST(SpreadPattern, VolleyTablesStepTheBoundAtTheListedBullets) {
  const std::vector<VolleyRow> rows = {
      {10, 3, {0, 4, 8}, {4, 4, 4, 4, 8, 8, 8, 8, 12, 12}},
      {6, 3, {0, 2, 4}, {4, 4, 8, 8, 12, 12}},
      {5, 2, {0, 3}, {6, 6, 6, 12, 12}},
      {4, 3, {0, 2}, {4, 4, 8, 8}},
      {4, 8, {0, 1, 2, 3}, {1.5f, 3, 4.5f, 6}},
      {1, 1, {0}, {12}},
  };
  for (const VolleyRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.capacity << " bullets, " << row.stateCount << " states");
    EXPECT_EQ(SpreadStateIndices(row.capacity, row.stateCount), row.indices);
    float bound = 0.f;
    for (int32_t i = 0; i < row.capacity; ++i) {
      // The step is added before the comparison, so a listed bullet already has the wider bound
      // itself.
      if (std::count(row.indices.begin(), row.indices.end(), i)) bound += SpreadStep(12.f, row.stateCount);
      EXPECT_FLOAT_EQ(bound, row.bounds[i]) << "bullet " << i;
    }
  }
}

class Firing : public ::testing::Test {
 protected:
  PlayerWorld world;

  // Stored settings that the gun should read must be written before this call, as the gun is set
  // up in here. The pool cannot grow, so pooled is the most bullets that can be in flight at once.
  void Build(std::vector<GunSettings> guns, int32_t pooled = 40) {
    world.AddManagers();
    world.AddStandardPool(pooled, false);
    world.AddPlayer({10.f, 3.f, 0.f}, std::move(guns));
    world.Start();
    world.Frame();
    world.BeginPlay();
  }
  // The gun fires on the release, so this takes two frames and returns just after the release
  // frame. Timings in the tests below count from that frame.
  void Tap() {
    world.Press({500.f, 500.f});
    world.Frame();
    world.Release();
    world.Frame();
  }
  // Lists the player bullets now in use. The volley test reads them by position and relies on that
  // being the order in which they were fired.
  std::vector<Bullet*> Flying() {
    std::vector<Bullet*> out;
    for (engine::SceneObject* o : world.ActiveCopies(ObjectTypes::PlayerBullet))
      out.push_back(o->Find<Bullet>());
    return out;
  }
};

TEST_F(Firing, GunCopiesTheEquippedSettingsAndOpensOnlyItsModelAndMuzzle) {
  world.settings->SetInt("GunToEquip", 2);
  // Kept in a variable so that the gun's copied values can be compared with the settings they came
  // from.
  GunSettings mp7 = Mp7Settings(4, 0.1f);
  Build({ShotGunSettings(), SingleShotSettings(GunTypes::HammerShot), mp7,
         SingleShotSettings(GunTypes::Deagle)});
  PlayerGun& gun = *world.gun;
  EXPECT_EQ(gun.equippedIndex(), 2);
  EXPECT_EQ(gun.gunType, GunTypes::Mp7);
  EXPECT_EQ(gun.bulletCapacite, 4);
  EXPECT_FLOAT_EQ(gun.recoilAngle, mp7.recoilAngle);
  EXPECT_FLOAT_EQ(gun.hitDamage, mp7.hitDamage);
  EXPECT_EQ(gun.muzzle()->name(), "Mp7Muzzle");
  const auto& models = gun.modelHolder()->transform().children();
  for (size_t i = 0; i < models.size(); ++i) EXPECT_EQ(models[i]->object().IsActive(), i == 2) << i;
}

// Two guns make positions 0 and 1 valid, so 7 is out of range and the gun falls back to position
// 0. Comparing the find result with 0 asks for a line that begins with the text.
TEST_F(Firing, AStoredPositionOutsideTheGunListsIsReadAsTheFirstGunWithOneLogLine) {
  world.settings->SetInt("GunToEquip", 7);
  Build({ShotGunSettings(), SingleShotSettings(GunTypes::HammerShot)});
  EXPECT_EQ(world.gun->equippedIndex(), 0);
  EXPECT_EQ(world.gun->gunType, GunTypes::ShotGun);
  const auto& lines = world.engine.log().lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("player: stored GunToEquip 7") == 0; }),
            1);
}

TEST_F(Firing, ShotGunVolleyFirstBulletAlongTheMuzzleOthersWithinTheirStepBound) {
  Build({ShotGunSettings()});
  Tap();
  std::vector<Bullet*> bullets = Flying();
  ASSERT_EQ(bullets.size(), 10u) << "a volley fires bulletCapacite bullets in the release frame";
  EXPECT_EQ(world.gun->spreadStateIndices(), (std::vector<int32_t>{0, 4, 8}));
  EXPECT_EQ(world.gun->currentBulletCount, 0);
  // The muzzle's forward direction is the line that the deviations below are measured from.
  const glm::vec3 dir = world.gun->muzzle()->transform().forward();
  const float speed = 30.f;
  EXPECT_NEAR(glm::length(bullets[0]->rb->velocity() - dir * speed), 0.f, 1e-4f);
  const float bounds[] = {4, 4, 4, 4, 8, 8, 8, 8, 12, 12};
  bool anyDeviates = false;
  for (size_t i = 1; i < bullets.size(); ++i) {
    // Dividing by the speed leaves the direction, and taking away the muzzle direction leaves the
    // deviation. Each axis may differ by at most the bound in radians: about 0.070 for 4 degrees,
    // 0.140 for 8 and 0.209 for 12.
    const glm::vec3 deviation = bullets[i]->rb->velocity() / speed - dir;
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_LE(std::abs(deviation[axis]), bounds[i] * engine::kDegToRad + 1e-5f) << "bullet " << i;
    anyDeviates = anyDeviates || glm::length(deviation) > 1e-4f;
    // The bullet's facing stays along the muzzle whatever its deviation.
    EXPECT_NEAR(glm::length(bullets[i]->transform().forward() - dir), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(bullets[i]->damage, 10.f);
  }
  // The limits above would also hold if no bullet spread at all, so at least one must differ from
  // the muzzle line.
  EXPECT_TRUE(anyDeviates);
  // The whole volley gives one pulse, unlike a burst, which gives one per bullet.
  EXPECT_EQ(world.RigidPulses(), 1);
}

// Four frames and the two of Tap put the later releases 6 and 12 frames after the shot, 0.1 s and
// 0.2 s into a recoil of 0.3 s. Twelve frames more make 0.4 s. A queued release would show up by
// then as a second bullet before the last Tap.
TEST_F(Firing, ReleasesDuringTheRecoilAreDroppedNotQueued) {
  Build({SingleShotSettings(GunTypes::Deagle)});
  Tap();  // fires; the recoil runs 0.3 s
  world.Frames(4);
  Tap();  // 0.1 s later: dropped
  world.Frames(4);
  Tap();  // 0.2 s later: dropped
  EXPECT_EQ(Flying().size(), 1u);
  EXPECT_TRUE(world.gun->recoiling());
  world.Frames(12);  // the recoil is over
  EXPECT_FALSE(world.gun->recoiling());
  Tap();
  EXPECT_EQ(Flying().size(), 2u);
  EXPECT_EQ(world.RigidPulses(), 2);
  // Single shots never deviate, whatever spread says.
  const glm::vec3 dir = world.gun->muzzle()->transform().forward();
  for (Bullet* b : Flying()) EXPECT_NEAR(glm::length(b->rb->velocity() - dir * 40.f), 0.f, 1e-3f);
}

// At a fire rate of 0.1 s a bullet is due every 6 frames. Nothing is out after 5 frames, the first
// bullet comes on the 6th, and 12 frames more bring the third at frame 18.
TEST_F(Firing, Mp7BurstFiresEveryFireRateFromOneFireRateAfterTheRelease) {
  Build({Mp7Settings(3, 0.1f)});
  world.Press({500.f, 500.f});
  world.Frame();
  world.Release();
  world.Frame();  // the release frame: the burst routine starts
  world.Frames(5);
  EXPECT_EQ(Flying().size(), 0u) << "nothing before fireRate";
  world.Frame();  // 0.1 s after the release
  EXPECT_EQ(Flying().size(), 1u);
  world.Frames(12);  // 0.3 s: 3 x fireRate
  EXPECT_EQ(Flying().size(), 3u);
  // Another half second would hold five more shots if the burst did not stop at its capacity of 3.
  world.Frames(30);
  EXPECT_EQ(Flying().size(), 3u) << "the burst ends at bulletCapacite";
  EXPECT_EQ(world.RigidPulses(), 3) << "one pulse per bullet of the burst";
  const glm::vec3 dir = world.gun->muzzle()->transform().forward();
  for (Bullet* b : Flying()) EXPECT_NEAR(glm::length(b->rb->velocity() - dir * 35.f), 0.f, 1e-3f);
  EXPECT_FLOAT_EQ(world.gun->currentSpread(), 0.f);
}

TEST_F(Firing, AWinDuringABurstSwitchesTheGunOffAndEndsTheBurst) {
  Build({Mp7Settings(5, 0.1f)});
  Tap();
  // Six frames bring out the first of five bullets, so the win falls in the middle of the burst.
  world.Frames(6);
  ASSERT_EQ(Flying().size(), 1u);
  // Other objects may listen to the win too, so the test compares with the count from before it
  // instead of expecting a fixed number.
  const size_t winSubscribers = EventManager::OnWin.subscriberCount();
  world.levelManager->LevelCompleted();
  EXPECT_FALSE(world.gun->object().IsActive());
  // The four bullets left would need 0.4 s, so a burst still running would show itself within this
  // second.
  world.Frames(60);
  EXPECT_EQ(Flying().size(), 1u);
  EXPECT_EQ(EventManager::OnWin.subscriberCount(), winSubscribers - 1) << "the switched-off gun unsubscribed";
}

// With no copies and no growth, each request to the pool gives nothing. Half a second holds
// several fire times, yet the count stays at 2 because it goes down only for a bullet that was
// really fired.
TEST_F(Firing, AnEmptyPoolFiresNothingAndTheBurstKeepsTrying) {
  Build({Mp7Settings(2, 0.1f)}, /*pooled=*/0);
  Tap();
  world.Frames(30);
  EXPECT_EQ(Flying().size(), 0u);
  EXPECT_EQ(world.gun->currentBulletCount, 2) << "a missing bullet leaves the count";
}

}  // namespace
}  // namespace gf::game::testing

namespace gf::game::testing {
namespace {

// Follows the view through its whole cycle: pressing L before it exists changes nothing, space
// arms it, the next shot throws the target and swaps the cameras, and L puts the director back.
TEST(BulletFollowView, SpaceArmsItTheShotThrowsTheTargetAndLRestoresTheDirector) {
  PlayerWorld world;
  world.AddManagers();
  world.AddStandardPool(4, false);
  world.AddPlayer({10.f, 3.f, 0.f}, {SingleShotSettings(GunTypes::Deagle)});
  engine::SceneObject* director = world.building->CreateObject("CameraManager");
  director->Attach<CameraManager>();
  engine::SceneObject* target = world.building->CreateObject("BulletFollowTarget");
  auto* body = target->Attach<engine::RigidBody>();
  body->kinematic = true;
  // With gravity off, the speed checked after the shot is the throw alone.
  body->gravity = false;
  // Takes the first child position, so that FollowCamera becomes the target's second child.
  world.building->CreateObject("Unused", target);
  engine::SceneObject* view = world.building->CreateObject("FollowCamera", target);
  view->Activate(false);
  // The target is set through the gun's reflected field, found by name, and this has to happen
  // before Start.
  const engine::TypeInfo& type = world.gun->Type();
  type.FindField("bulletFollowCamTarget")
      ->type->setObject(type.FindField("bulletFollowCamTarget")->address(world.gun), target);
  world.Start();
  world.Frame();
  world.BeginPlay();
  world.Key("l");  // before any view: nothing to restore
  world.Frame();
  EXPECT_TRUE(director->IsActive());
  // Space goes down in the same frame as the press, so the view is already armed when the release
  // fires the gun.
  world.Key("space");
  world.Press({500.f, 500.f});
  world.Frame();
  world.Release();
  world.Frame();
  EXPECT_FALSE(director->IsActive()) << "the view switches the camera director off";
  EXPECT_TRUE(view->IsActive());
  EXPECT_FALSE(body->kinematic);
  const glm::vec3 dir = world.gun->muzzle()->transform().forward();
  // The target gets 0.4 of the bullet's speed along the muzzle: 40 x 0.4 = 16 units a second.
  EXPECT_NEAR(glm::length(body->velocity() - dir * 40.f * 0.4f), 0.f, 1e-3f);
  world.Key("l");
  world.Frame();
  EXPECT_TRUE(director->IsActive());
  EXPECT_FALSE(view->IsActive());
  EXPECT_TRUE(body->kinematic);
  EXPECT_TRUE(target->IsActive()) << "the target stays where it is";
}

}  // namespace
}  // namespace gf::game::testing
