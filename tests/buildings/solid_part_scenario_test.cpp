// Scenario tests on tests/scenes/buildings/building_parts.json: a building with a glass pane, a
// floor, two walls, a crate and a bench in a ninth group, set up by its BuildingManager at level
// start and worn down by bullets fired from the pool.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "game/destruction/building_manager.h"
#include "tests/buildings/building_run.h"

namespace gf::game::testing {
namespace {

const glm::vec3 kTowardsWall{0.f, 0.f, -1.f};
const glm::vec3 kBeforeWall{0.f, 2.f, 3.f};  // the wall spans x -2.5..2.5, y 1..3 at z 0

int PiecesShown(engine::SceneObject* group) {
  int n = 0;
  for (const auto* child : group->transform().children())
    if (child->object().IsActiveInTree())
      n += child->object().Find<engine::MeshRenderer>()->enabled() ? 1 : 0;
  return n;
}

// The wall of 10 pieces, solid health 30, shattered health 100, hit by bullets dealing 25: the
// worked example, by player and by enemy bullets alike.
class WallWorkedExample : public ::testing::TestWithParam<ObjectTypes> {};

TEST_P(WallWorkedExample, HitByHit) {
  BuildingRun b;
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  SolidPart* wall = b.Part("Walls/Wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->destructibleType, DestructibleTypes::Wall);
  EXPECT_EQ(wall->piecesHealth(), 10);
  EXPECT_FALSE(b.Pieces("Walls/Wall")->IsActive()) << "pieces hidden while the wall is whole";

  struct Row {
    float solid, shattered;
    size_t inPlace;
    int released;
  };
  const Row rows[] = {{5, 100, 10, 0}, {-20, 80, 8, 2}, {-20, 55, 6, 2}, {-20, 30, 3, 3},
                      {-20, 5, 1, 2},  {-20, 0, 0, 1},  {-20, 0, 0, 1}};
  int releasedSoFar = 0;
  for (int hit = 1; hit <= 7; ++hit) {
    SCOPED_TRACE("hit " + std::to_string(hit));
    const Row& row = rows[hit - 1];
    Bullet* bullet = b.Hit(GetParam(), kBeforeWall, kTowardsWall, 25.f);
    EXPECT_FLOAT_EQ(wall->solidHealth, row.solid);
    EXPECT_FLOAT_EQ(wall->shatteredPartsHealth, row.shattered);
    EXPECT_EQ(wall->shatteredPartList.size(), row.inPlace);
    EXPECT_FALSE(bullet->isModelShown()) << "every bullet plays its hit";
    if (hit < 7) {
      EXPECT_EQ(wall->lastDestructAmount(), row.released);
    }
    // Without bodies, every released piece turns into a wall burst at once.
    const int bursts = hit < 7 ? row.released : 0;
    releasedSoFar += bursts;
    EXPECT_EQ(b.InUse(ObjectTypes::WallParticle), bursts);
    EXPECT_EQ(b.Pieces("Walls/Wall")->IsActive(), hit >= 2);
    EXPECT_EQ(wall->object().Find<engine::MeshRenderer>()->enabled(), hit < 2);
    EXPECT_EQ(PiecesShown(b.Pieces("Walls/Wall")), hit >= 2 ? 10 - releasedSoFar : 0);
    EXPECT_EQ(wall->triggerBox()->enabled(), hit < 7);
    b.run->Frames(90);  // the bursts play out and go back to the pool
  }
}

INSTANTIATE_TEST_SUITE_P(Bullets, WallWorkedExample,
                         ::testing::Values(ObjectTypes::PlayerBullet, ObjectTypes::EnemyBullet),
                         [](const auto& info) {
                           return info.param == ObjectTypes::PlayerBullet ? "Player" : "Enemy";
                         });

TEST(SolidPart, DamageBeyondTheSolidHealthReleasesPiecesInTheSameHit) {
  BuildingRun b;
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  SolidPart* wall = b.Part("Walls/Wall");
  b.Hit(ObjectTypes::PlayerBullet, kBeforeWall, kTowardsWall, 50.f);
  EXPECT_FLOAT_EQ(wall->solidHealth, -20.f);
  EXPECT_FLOAT_EQ(wall->shatteredPartsHealth, 80.f);
  EXPECT_EQ(wall->shatteredPartList.size(), 8u);
}

TEST(SolidPart, TheLastPiecesGoAndOneMoreBulletDisablesTheTrigger) {
  // 95 health over 10 pieces: 9 points a piece. One bullet of 125 takes everything.
  BuildingRun b({{"wallsShatteredTotalHealth", 95}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  SolidPart* wall = b.Part("Walls/Wall");
  EXPECT_EQ(wall->piecesHealth(), 9);
  b.Hit(ObjectTypes::PlayerBullet, kBeforeWall, kTowardsWall, 125.f);
  EXPECT_TRUE(wall->shatteredPartList.empty());
  EXPECT_FLOAT_EQ(wall->shatteredPartsHealth, 0.f);
  EXPECT_TRUE(wall->triggerBox()->enabled()) << "the part waits for one more bullet";
  b.Hit(ObjectTypes::PlayerBullet, kBeforeWall, kTowardsWall, 1.f);
  EXPECT_FALSE(wall->triggerBox()->enabled());
}

TEST(SolidPart, LessShatteredHealthThanPiecesReleasesNothingUntilTheEnd) {
  BuildingRun b({{"wallsShatteredTotalHealth", 9}});  // 9 points over 10 pieces: 0 a piece
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  SolidPart* wall = b.Part("Walls/Wall");
  EXPECT_EQ(wall->piecesHealth(), 0);
  b.Hit(ObjectTypes::PlayerBullet, kBeforeWall, kTowardsWall, 31.f);
  b.Hit(ObjectTypes::PlayerBullet, kBeforeWall, kTowardsWall, 5.f);
  EXPECT_EQ(wall->shatteredPartList.size(), 10u);
  b.Hit(ObjectTypes::PlayerBullet, kBeforeWall, kTowardsWall, 5.f);  // 9 - 1 - 5 - 5 < 0
  EXPECT_EQ(wall->shatteredPartList.size(), 10u);
  b.Hit(ObjectTypes::PlayerBullet, kBeforeWall, kTowardsWall, 5.f);
  EXPECT_FALSE(wall->triggerBox()->enabled());
  EXPECT_EQ(b.InUse(ObjectTypes::WallParticle), 10) << "then every piece falls at once";
}

TEST(SolidPart, ABodyThatIsNoBulletDoesNothingToAPart) {
  BuildingRun b({{"rigidbodyChance", 100}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  SolidPart* wall = b.Part("Walls/Wall");
  b.Hit(ObjectTypes::PlayerBullet, kBeforeWall, kTowardsWall, 30.f);  // shattered, nothing released
  ASSERT_EQ(wall->shatteredPartList.size(), 10u);
  // A released piece of the side wall, thrown through the wall's box, and a loose box after it.
  b.Hit(ObjectTypes::PlayerBullet, {10.f, 2.f, 3.f}, kTowardsWall, 30.f);
  DestructibleUnit* piece = b.Part("Walls/SideWall")->shatteredPartList[0].get();
  piece->DestructUnit();
  piece->body()->Teleport({0.f, 2.f, 2.f});
  piece->body()->SetVelocity({0.f, 0.f, -20.f});
  engine::SceneObject* loose = b.run->scene().CreateObject("Loose");
  loose->transform().SetPosition({1.f, 2.f, 2.f});
  loose->Attach<engine::BoxCollider>()->SetSize(glm::vec3(0.3f));
  auto* body = loose->Attach<engine::RigidBody>();
  body->SetGravity(false);
  body->SetVelocity({0.f, 0.f, -20.f});
  b.run->Frames(20);
  EXPECT_LT(loose->transform().position().z, 2.f) << "it reached the wall";
  EXPECT_FLOAT_EQ(wall->solidHealth, 0.f);
  EXPECT_FLOAT_EQ(wall->shatteredPartsHealth, 100.f);
  EXPECT_TRUE(wall->triggerBox()->enabled());
}

TEST(BuildingSetUp, EveryKindGroupGetsItsKindValuesMaterialAndBurst) {
  BuildingRun b({{"rigidbodyChance", 100}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  struct Row {
    const char* part;
    DestructibleTypes kind;
    float solid, shattered, mass;
    float friction;  // of the pieces' colliders
    ObjectTypes burst;
  };
  const engine::PhysicsMaterial none;
  const Row rows[] = {
      {"Glass/Pane", DestructibleTypes::Glass, 1, 8, 0.2f, 0.2f, ObjectTypes::GlassParticle},
      {"Floors/Floor", DestructibleTypes::Floor, 30, 40, 5, 0.9f, ObjectTypes::FloorParticle},
      {"Walls/Wall", DestructibleTypes::Wall, 30, 100, 3, 0.9f, ObjectTypes::WallParticle},
      {"Props/Crate", DestructibleTypes::Prop, 10, 10, 1.25f, none.friction, ObjectTypes::PropParticle},
      // A ninth group is set up with the props' values.
      {"Extra/Bench", DestructibleTypes::Prop, 10, 10, 1.25f, none.friction, ObjectTypes::PropParticle},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.part);
    SolidPart* part = b.Part(row.part);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->destructibleType, row.kind);
    EXPECT_FLOAT_EQ(part->solidHealth, row.solid);
    EXPECT_FLOAT_EQ(part->shatteredPartsHealth, row.shattered);
    EXPECT_TRUE(part->triggerBox()->trigger);
    auto* body = part->object().Find<engine::RigidBody>();
    EXPECT_EQ(body->constraints, engine::Freeze::All);
    EXPECT_FALSE(body->gravity);
    ASSERT_FALSE(part->shatteredPartList.empty());
    for (const auto& unit : part->shatteredPartList) {
      EXPECT_EQ(unit->particleType, row.burst);
      ASSERT_NE(unit->body(), nullptr);
      EXPECT_FLOAT_EQ(unit->body()->mass, row.mass);
      EXPECT_EQ(unit->body()->constraints, engine::Freeze::All);
      EXPECT_TRUE(unit->body()->gravity) << "the frozen axes hold it until it is released";
      auto* collider = unit->object().Find<engine::MeshCollider>();
      ASSERT_NE(collider, nullptr);
      EXPECT_TRUE(collider->convex);
      EXPECT_FLOAT_EQ(collider->material.friction, row.friction);
    }
  }
  // Never-breaking geometry: a triangle-mesh collider on the layer the enemies' sight passes.
  engine::SceneObject* column = b.run->Find("/Building/AlwaysSolid/Core/Column");
  auto* collider = column->Find<engine::MeshCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_FALSE(collider->convex);
  EXPECT_FALSE(collider->trigger);
  EXPECT_EQ(column->layer(),
            engine::PhysicsSystem::Of(b.run->engine)->layers().NameToLayer("EnemyAvoidLook"));
  EXPECT_EQ(column->Find<SolidPart>(), nullptr);
}

TEST(BuildingSetUp, GlassGoesOnTheGlassLayerAndAThinPaneGetsADeeperBox) {
  BuildingRun b({{"rigidbodyChance", 100}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  const int glass = engine::PhysicsSystem::Of(b.run->engine)->layers().NameToLayer("Glass");
  ASSERT_GE(glass, 0);
  SolidPart* pane = b.Part("Glass/Pane");
  EXPECT_EQ(pane->object().layer(), glass);
  for (const auto& unit : pane->shatteredPartList) EXPECT_EQ(unit->object().layer(), glass);
  const glm::vec3 box = pane->triggerBox()->size;
  EXPECT_FLOAT_EQ(box.x, 1.6f);
  EXPECT_FLOAT_EQ(box.y, 1.2f);
  EXPECT_FLOAT_EQ(box.z, 0.4f) << "0.1 thick, widened to 0.4";
  // Other kinds keep the mesh's box and layer.
  EXPECT_FLOAT_EQ(b.Part("Walls/Wall")->triggerBox()->size.z, 1.f);  // a unit box scaled by the object
  EXPECT_EQ(b.Part("Walls/Wall")->object().layer(), 0);
}

// r is drawn from 0 to 99 for each piece and the piece is physical when r < rigidbodyChance.
class RigidbodyChance : public ::testing::TestWithParam<float> {};

TEST_P(RigidbodyChance, APieceIsPhysicalWhenItsDrawIsBelowTheChance) {
  const float chance = GetParam();
  BuildingRun b({{"rigidbodyChance", chance}});
  ASSERT_TRUE(b.run->ok()) << b.run->error();
  b.run->Frames(1);
  // The set-up draws once per piece, group by group and part by part, in child order.
  engine::Random replay = b.randomBeforeLoad;
  int physical = 0, pieces = 0;
  for (const char* part :
       {"Glass/Pane", "Floors/Floor", "Walls/Wall", "Walls/SideWall", "Props/Crate", "Extra/Bench"}) {
    for (const auto* child : b.Pieces(part)->transform().children()) {
      const int r = replay.Range(0, 100);
      const bool expected = chance > static_cast<float>(r);
      auto* unit = child->object().Find<DestructibleUnit>();
      SCOPED_TRACE(std::string(part) + " piece " + child->object().name() + " drew " + std::to_string(r));
      EXPECT_EQ(unit->body() != nullptr, expected);
      EXPECT_EQ(child->object().Find<engine::MeshCollider>() != nullptr, expected);
      physical += expected;
      ++pieces;
    }
  }
  if (chance == 0.f) {
    EXPECT_EQ(physical, 0);
  }
  if (chance == 100.f) {
    EXPECT_EQ(physical, pieces);
  }
}

INSTANTIATE_TEST_SUITE_P(Chances, RigidbodyChance, ::testing::Values(0.f, 33.f, 33.5f, 100.f));

}  // namespace
}  // namespace gf::game::testing
