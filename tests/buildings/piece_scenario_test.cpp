// Scenario tests of the pieces, the props, the floor's enemy platform and a malformed building, on
// the fixtures in tests/scenes/buildings/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "game/destruction/debris_settling.h"
#include "game/enemies/enemy.h"
#include "game/player/object_pool.h"
#include "tests/buildings/building_run.h"

namespace gf::game::testing {
namespace {

// Makes a cube with sides of 0.4 and a body of its own. Without gravity it keeps the velocity a
// test gives it; with gravity it drops onto whatever holds its layer.
engine::SceneObject* LooseBox(BuildingRun& b, const std::string& name, glm::vec3 at, bool gravity,
                              int layer = 0) {
  engine::SceneObject* box = b.run->scene().CreateObject(name);
  box->SetLayer(layer);
  box->transform().SetPosition(at);
  box->Attach<engine::BoxCollider>()->SetSize(glm::vec3(0.4f));
  auto* body = box->Attach<engine::RigidBody>();
  body->SetGravity(gravity);
  return box;
}

// A body rolling into the crate: faster than 0.5 breaks it whole, 0.5 leaves it be.
class PropImpact : public ::testing::TestWithParam<float> {};

TEST_P(PropImpact, BreaksOnlyFasterThanHalfAUnitASecond) {
  const float speed = GetParam();
  BuildingRun b({{"rigidbodyChance", 100}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  SolidPart* crate = b.Part("Props/Crate");  // a unit box at (-8, 0.5, 0)
  // The crate's face is at z = 0.5 and the cart's near side at 0.75 - 0.2 = 0.55, so a gap of 0.05
  // is left. At 0.5 a second the cart closes it in 0.1 s, well within the 30 frames below, and
  // without gravity it never drags on the ground.
  engine::SceneObject* box = LooseBox(b, "Cart", {-8.f, 0.5f, 0.75f}, false);
  box->Find<engine::RigidBody>()->SetVelocity({0.f, 0.f, -speed});
  b.run->Frames(30);
  // The limit itself counts as too slow, so the checks below must all come out one way at 0.5 and
  // the other way at 0.6.
  const bool breaks = speed > 0.5f;
  EXPECT_EQ(!crate->triggerBox()->enabled(), breaks);
  EXPECT_EQ(b.Pieces("Props/Crate")->IsActive(), breaks);
  for (const auto& unit : crate->shatteredPartList) EXPECT_EQ(unit->destructed(), breaks);
  EXPECT_EQ(crate->object().Find<engine::MeshRenderer>()->enabled(), !breaks);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PropImpact, ::testing::Values(0.5f, 0.6f));

TEST(PropImpact, ABulletBreaksAPropWithoutPlayingItsHit) {
  BuildingRun b({{"rigidbodyChance", 0}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  Bullet* bullet = b.Fire(ObjectTypes::PlayerBullet, {-8.f, 0.5f, 3.f}, {0.f, 0.f, -1.f}, 1.f);
  // Stops on the frame the crate breaks, so the bullet is looked at just after the impact. If it
  // never breaks, the loop ends after 12 frames and the next line reports it.
  for (int i = 0; i < 12 && b.Part("Props/Crate")->triggerBox()->enabled(); ++i) b.run->Frames(1);
  EXPECT_FALSE(b.Part("Props/Crate")->triggerBox()->enabled());
  EXPECT_EQ(b.InUse(ObjectTypes::PropParticle), 2) << "both pieces burst, having no bodies";
  EXPECT_TRUE(bullet->isModelShown()) << "the prop does not stop the bullet";
}

TEST(FloorPlatform, HoldsABodyUntilTheFloorIsDestroyedThenIsGone) {
  BuildingRun b({{"rigidbodyChance", 100}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  SolidPart* floor = b.Part("Floors/Floor");  // 4 x 0.3 x 4 at (0, 3, -8): its top at 3.15
  engine::SceneObject* platform = floor->platform();
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(platform->layer(), SolidPart::kEnemyPlatformLayer);
  EXPECT_EQ(platform->transform().position(), floor->transform().position());
  EXPECT_EQ(platform->Find<SolidPart>(), nullptr);
  EXPECT_EQ(platform->Find<engine::MeshRenderer>(), nullptr);
  EXPECT_EQ(platform->Find<engine::RigidBody>(), nullptr);
  EXPECT_FALSE(platform->Find<engine::BoxCollider>()->trigger);

  // The platform is on a layer for enemies, so the box has to carry the enemies' layer, looked up
  // by name in the project's own table.
  const int enemyLayer = engine::PhysicsSystem::Of(b.run->engine)->layers().NameToLayer("Enemy");
  engine::SceneObject* enemy = LooseBox(b, "Standing", {0.5f, 4.f, -8.f}, true, enemyLayer);
  b.run->Frames(90);
  // The platform's top at 3.15 plus half the box's height, 0.2, puts its centre at 3.35 when it
  // has landed.
  EXPECT_NEAR(enemy->transform().position().y, 3.35f, 0.05f) << "standing on the invisible platform";

  // 100 damage: past the solid 30 and the shattered 40, every piece goes; one more bullet ends it.
  const glm::vec3 below{0.f, 1.f, -8.f}, up{0.f, 1.f, 0.f};
  // Fired straight up from y = 1, the bullet has less than 2 units to go to the floor's underside
  // at 2.85, so it arrives within Hit's 12 frames.
  b.Hit(ObjectTypes::PlayerBullet, below, up, 100.f);
  EXPECT_TRUE(floor->shatteredPartList.empty());
  EXPECT_TRUE(platform->IsActive()) << "a floor keeps its platform until the next bullet";
  b.Hit(ObjectTypes::PlayerBullet, below, up, 1.f);
  EXPECT_FALSE(platform->IsActive());
  EXPECT_FALSE(floor->triggerBox()->enabled());
  b.run->Frames(90);
  EXPECT_LT(enemy->transform().position().y, 1.f) << "what stood on the floor falls";
}

TEST(Pieces, ABulletKnocksOutOneFrozenPieceAndLeavesThePartsHealth) {
  BuildingRun b({{"rigidbodyChance", 100}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  // The side wall spans x 9.5..10.5; its pieces stand at 9.5..10 and 10.5..11, the second one
  // outside the part's box. The shattering bullet lands in the gap between them.
  SolidPart* side = b.Part("Walls/SideWall");
  b.Hit(ObjectTypes::PlayerBullet, {10.25f, 2.f, 3.f}, {0.f, 0.f, -1.f}, 30.f);
  ASSERT_TRUE(b.Pieces("Walls/SideWall")->IsActive());
  // Read after the shattering bullet, so the comparison further down shows the second bullet's
  // effect alone.
  const float health = side->shatteredPartsHealth;
  DestructibleUnit* outer = side->shatteredPartList[1].get();
  // Coming from x = 13 along -x, the bullet meets the outer piece's face at 11 before it could
  // reach the part's own box, which ends at 10.5. So the piece takes the hit and the part's health
  // stays.
  Bullet* bullet = b.Hit(ObjectTypes::PlayerBullet, {13.f, 2.f, 0.f}, {-1.f, 0.f, 0.f}, 30.f);
  EXPECT_FALSE(bullet->isModelShown());
  EXPECT_FALSE(outer->object().IsActive()) << "knocked out";
  EXPECT_NE(outer->lastParticle(), nullptr);
  EXPECT_EQ(b.InUse(ObjectTypes::WallParticle), 1);
  // Knocking out and releasing are separate states: a knocked-out piece is inactive but stays in
  // the part's list with its flag unset.
  EXPECT_FALSE(outer->destructed()) << "not released: still listed, and may be picked later";
  EXPECT_EQ(side->shatteredPartList.size(), 2u);
  EXPECT_FLOAT_EQ(side->shatteredPartsHealth, health);
  EXPECT_TRUE(side->shatteredPartList[0]->object().IsActive());
}

TEST(Pieces, ReleasingTwiceDoesNothingMore) {
  BuildingRun b({{"rigidbodyChance", 0}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  DestructibleUnit* piece = b.Part("Walls/Wall")->shatteredPartList[0].get();
  piece->DestructUnit();
  // Kept to compare with the second call: a second release that did something would take another
  // burst from the pool, changing this pointer or the count in use.
  engine::SceneObject* burst = piece->lastParticle();
  ASSERT_NE(burst, nullptr);
  piece->DestructUnit();
  EXPECT_EQ(piece->lastParticle(), burst);
  EXPECT_EQ(b.InUse(ObjectTypes::WallParticle), 1);
}

TEST(Pieces, AReleasedBodyFallsAtOnceAndBurstsOnEnteringAnEnemy) {
  BuildingRun b({{"rigidbodyChance", 100}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  // Enemies' hit boxes: one under the side wall, one across the top of its second piece (a piece
  // still overlapping an enemy when it is freed meets it as a new pair, so the first is kept clear).
  auto addEnemy = [&](const char* name, glm::vec3 at, float width) {
    engine::SceneObject* enemy = b.run->scene().CreateObject(name);
    enemy->transform().SetPosition(at);
    auto* box = enemy->Attach<engine::BoxCollider>();
    box->SetSize({width, 0.6f, 1.f});
    // A trigger reports the overlap without holding anything up, so a piece can enter the enemy's
    // box and fall on through it.
    box->SetTrigger(true);
    enemy->Attach<Enemy>();
  };
  // This box spans x 8.5 to 11.5 and y 0.2 to 0.8, under both pieces. The next spans x 10.55 to
  // 10.95, within the second piece alone, so the first piece starts clear of both boxes.
  addEnemy("Below", {10.f, 0.5f, 0.f}, 3.f);
  addEnemy("Across", {10.75f, 3.f, 0.f}, 0.4f);
  b.Hit(ObjectTypes::PlayerBullet, {10.25f, 2.f, 3.f}, {0.f, 0.f, -1.f}, 30.f);  // shown, nothing released
  ASSERT_TRUE(b.Pieces("Walls/SideWall")->IsActive());
  b.run->Frames(30);
  // By now the second piece has overlapped an enemy for 30 frames, so a burst from a piece still
  // frozen would show up here.
  EXPECT_EQ(b.InUse(ObjectTypes::WallParticle), 0) << "frozen pieces in an enemy's box do nothing";

  DestructibleUnit* piece = b.Part("Walls/SideWall")->shatteredPartList[0].get();
  // Three frames after the release are enough to show the fall has begun; the 40 after that give
  // the piece time to reach the box below.
  const float y = piece->transform().position().y;
  piece->DestructUnit();
  EXPECT_EQ(piece->body()->constraints, engine::Freeze::None);
  EXPECT_TRUE(piece->body()->gravity);
  b.run->Frames(3);
  EXPECT_LT(piece->transform().position().y, y) << "falls at once";
  b.run->Frames(40);
  EXPECT_EQ(b.InUse(ObjectTypes::WallParticle), 1) << "burst on entering the enemy below";
  EXPECT_NE(piece->lastParticle(), nullptr);
  EXPECT_FALSE(piece->object().Find<engine::MeshRenderer>()->enabled());
  EXPECT_TRUE(piece->object().IsActive()) << "it keeps falling, unseen";
}

TEST(Pieces, AnEmptyPoolLeavesReleasedPiecesInvisibleWithoutAnEffect) {
  BuildingRun b({{"rigidbodyChance", 0}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  // Fire and not Hit, because the bullet itself comes from the pool and has to be taken while the
  // pool may still grow. Growth is switched off while it is in flight, before any piece asks for a
  // burst.
  Bullet* bullet = b.Fire(ObjectTypes::PlayerBullet, {0.f, 2.f, 3.f}, {0.f, 0.f, -1.f}, 50.f);
  ObjectPool::instance->willGrow = false;  // and no burst was made at start
  b.run->Frames(12);
  EXPECT_FALSE(bullet->isModelShown());
  SolidPart* wall = b.Part("Walls/Wall");
  int released = 0;
  // Walks the group's children and not the part's list, since released pieces have left that list:
  // two are found here and eight remain listed.
  for (const auto* child : b.Pieces("Walls/Wall")->transform().children()) {
    auto* unit = child->object().Find<DestructibleUnit>();
    if (!unit->destructed()) continue;
    ++released;
    EXPECT_EQ(unit->lastParticle(), nullptr);
    EXPECT_FALSE(child->object().Find<engine::MeshRenderer>()->enabled());
  }
  EXPECT_EQ(released, 2);
  EXPECT_EQ(wall->shatteredPartList.size(), 8u);
}

TEST(BuildingSetUp, AMalformedPartIsNamedInOneLineAndSkipped) {
  BuildingRun b({}, "tests/scenes/buildings/malformed_building.json");
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  std::vector<std::string> lines;
  for (const std::string& line : b.run->engine.log().lines())
    if (line.rfind("building: ", 0) == 0) lines.push_back(line);
  const std::vector<std::string> expected = {
      "building: /Building/Parts/Walls/NoPieces: no pieces group (child 1); part skipped",
      "building: /Building/Parts/Walls/EmptyPieces: the pieces group (child 1) has no pieces; part skipped",
      "building: /Building/Parts/Walls/NoSolid: no solid object (child 0 of child 0); part skipped",
  };
  EXPECT_EQ(lines, expected);
  // The mesh object is there in the scene, but a skipped part gets no SolidPart on it.
  EXPECT_EQ(b.run->Find("/Building/Parts/Walls/NoPieces/Solid/Mesh")->Find<SolidPart>(), nullptr);
  // The rest of the building plays.
  SolidPart* good = b.run->Get<SolidPart>("/Building/Parts/Walls/Good/Solid/Mesh");
  ASSERT_NE(good, nullptr);
  b.Hit(ObjectTypes::PlayerBullet, {9.f, 2.f, 3.f}, {0.f, 0.f, -1.f}, 35.f);
  // A hit of 35 on a solid health of 30 leaves -5: the damage is subtracted in full and not
  // stopped at zero.
  EXPECT_FLOAT_EQ(good->solidHealth, -5.f);
}

}  // namespace
}  // namespace gf::game::testing

namespace gf::game::testing {
namespace {

// With the level's DebrisSettling on the building, released pieces come to rest and are asleep;
// a settled piece is still a piece a bullet knocks out, as it was while it tumbled.
TEST(Pieces, SettledDebrisIsAsleepAndABulletStillKnocksAPieceOut) {
  // BuildingRun can change only the manager's fields, so the extra component is added to a copy of
  // the fixture first.
  std::ifstream in(std::filesystem::path(GF_SOURCE_DIR) / kPartsFixture);
  nlohmann::json scene = nlohmann::json::parse(in);
  for (auto& object : scene["objects"])
    if (object["name"] == "Building")
      object["components"].push_back({{"type", "DebrisSettling"},
                                      {"sleepSpeed", 0.8},
                                      {"sleepSpinDeg", 90},
                                      {"sleepAfter", 0.25},
                                      {"linearDamping", 0.05},
                                      {"angularDamping", 0.3}});
  const auto fixture =
      std::filesystem::temp_directory_path() / ("gf_settling_" + std::to_string(getpid()) + ".json");
  std::ofstream(fixture) << scene.dump();
  // The temporary path is absolute, and joining it to the source directory yields that path
  // unchanged, so BuildingRun reads this file. It writes a copy of its own, which is why the file
  // can be removed straight after.
  BuildingRun b({{"rigidbodyChance", 100}}, fixture.string());
  std::filesystem::remove(fixture);
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  SolidPart* wall = b.Part("Walls/Wall");
  // Checks that the settings reached the pieces' bodies; without that, the sleep checks below
  // would say nothing about DebrisSettling.
  ASSERT_TRUE(wall->shatteredPartList[0]->body()->settleWhenStill) << "set up with the building's settling";
  EXPECT_FLOAT_EQ(wall->shatteredPartList[0]->body()->sleepAfter, 0.25f);

  // Shown and released by hand, without a bullet, so no piece is knocked out before the real
  // check. Releasing them this way leaves them in the part's list, which is walked again after the
  // 3 s.
  b.Pieces("Walls/Wall")->Activate(true);
  const float startY = wall->shatteredPartList[0]->transform().position().y;
  for (const auto& piece : wall->shatteredPartList) piece->DestructUnit();
  b.run->Frames(180);  // 3 s
  std::vector<DestructibleUnit*> lying;
  for (const auto& piece : wall->shatteredPartList) {
    EXPECT_TRUE(piece->body()->IsSleeping()) << piece->object().Path();
    EXPECT_LT(piece->transform().position().y, startY - 0.5f) << "on the ground, not stopped in the air";
    lying.push_back(piece.get());
  }
  // This counts the bodies of the whole world, so nothing else in the scene may be awake either.
  EXPECT_EQ(engine::PhysicsSystem::Of(b.run->engine)->world().GetStats().awakeBodies, 0);

  const glm::vec3 at = lying[0]->transform().position();
  // Four units away at speed 30 is about 8 frames of flight, inside the 12 that Hit runs.
  b.Hit(ObjectTypes::PlayerBullet, at + glm::vec3(0.f, 0.f, 4.f), {0.f, 0.f, -1.f}, 1.f);
  // Looks at all the pieces and not just the one aimed at, because in a heap the bullet may meet a
  // neighbour first. What matters is that exactly one goes.
  const auto out = std::count_if(lying.begin(), lying.end(),
                                 [](DestructibleUnit* piece) { return !piece->object().IsActive(); });
  EXPECT_EQ(out, 1) << "the settled piece the bullet met is knocked out";
  EXPECT_EQ(b.InUse(ObjectTypes::WallParticle), 1);
}

}  // namespace
}  // namespace gf::game::testing
