// Enemies and the destructible building: a released piece falling into a guard bursts into its
// effect, and the guards of level 1's roof fall, alive or as ragdolls, when their floor strip is
// finally destroyed.
#include <gtest/gtest.h>

#include <limits>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "game/destruction/destructible_unit.h"
#include "game/destruction/solid_part.h"
#include "game/player/bullet.h"
#include "game/player/object_pool.h"
#include "tests/enemies/enemy_range.h"

namespace gf::game::testing {
namespace {

TEST(EnemyBuilding, AReleasedPieceFallingIntoAGuardBurstsIntoItsEffect) {
  EnemyRange r;
  engine::SceneObject* piece = r.scene().CreateObject("Piece");
  piece->transform().SetPosition({0.f, 6.f, 0.f});
  piece->transform().SetLocalScale(glm::vec3(0.4f));
  auto* look = piece->Attach<engine::MeshRenderer>();
  std::string error;
  look->mesh.path = "primitives/box";
  look->mesh.asset = r.run.engine().assets().Load<engine::MeshAsset>("primitives/box", error);
  ASSERT_TRUE(look->mesh.asset) << error;
  piece->Attach<engine::RigidBody>()->SetConstraints(engine::Freeze::All);
  piece->Attach<engine::BoxCollider>();
  auto* unit = piece->Attach<DestructibleUnit>();
  unit->particleType = ObjectTypes::FloorParticle;
  unit->DestructibleUnitSetup();
  r.Frames(5);
  EXPECT_EQ(unit->lastParticle(), nullptr) << "a piece still in place does nothing";
  unit->DestructUnit();
  ASSERT_GT(r.FramesUntil([&] { return unit->lastParticle() != nullptr; }, 90), 0);
  const engine::SceneObject* burst = unit->lastParticle();
  EXPECT_TRUE(burst->IsActiveInTree());
  EXPECT_NEAR(burst->transform().position().x, 0.f, 0.6f);
  EXPECT_LT(burst->transform().position().y, 2.f + 1.9f + 0.5f) << "where it met the guard";
  EXPECT_FALSE(look->enabled()) << "the piece is not seen again";
  EXPECT_TRUE(piece->IsActive()) << "it keeps falling, unseen";
}

// The floor strip whose platform holds the guard up.
SolidPart* FloorUnder(EnemyRange& r, const Enemy& guard) {
  const glm::vec3 feet = guard.transform().position();
  SolidPart* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (SolidPart* part : r.scene().FindComponents<SolidPart>()) {
    if (!part->platform() || !part->triggerBox()) continue;
    const glm::vec3 c = part->triggerBox()->transform().position();
    const float d =
        glm::distance(glm::vec2(c.x, c.z), glm::vec2(feet.x, feet.z)) + 4.f * std::abs(c.y - feet.y);
    if (d < bestDistance) best = part, bestDistance = d;
  }
  return best;
}

// What finally destroys a floor: a bullet entering it once its health is gone. It comes from below,
// so it meets the floor before anything standing on it.
void DestroyFloor(EnemyRange& r, SolidPart& floor) {
  floor.solidHealth = 0.f;
  floor.shatteredPartsHealth = 0.f;
  const glm::vec3 c = floor.triggerBox()->transform().position();
  Bullet* bullet = ObjectPool::instance->GetPooledObject(ObjectTypes::PlayerBullet)->Find<Bullet>();
  bullet->ResetBullet(c - glm::vec3(0.f, 1.5f, 0.f), {0.f, 1.f, 0.f});
  bullet->damage = 1.f;
  bullet->rb->SetVelocity({0.f, 40.f, 0.f});
  for (int i = 0; i < 30 && floor.platform()->IsActive(); ++i) r.Frames(1);
  ASSERT_FALSE(floor.platform()->IsActive()) << "the floor's platform should be gone";
}

// Level 9 has a guard on the roof at each end (east and west), 26.1 up.
TEST(EnemyBuilding, GuardsFallWhenTheirFloorIsDestroyedAliveOrAsRagdolls) {
  EnemyRange r("11");
  r.Frames(30);
  Enemy& alive = r.enemy("/Enemies/RoofEast");
  Enemy& dead = r.enemy("/Enemies/RoofWest");
  const float roof = 26.1f;
  ASSERT_NEAR(alive.transform().position().y, roof, 0.1f) << "the roof holds it up";
  dead.GetHit(dead.health);
  r.Frames(90);
  const float lying = r.Object("/Enemies/RoofWest/Hips").transform().position().y;
  ASSERT_GT(lying, roof) << "the ragdoll lies on the roof";

  SolidPart* under = FloorUnder(r, alive);
  ASSERT_NE(under, nullptr);
  DestroyFloor(r, *under);
  r.Frames(60);
  EXPECT_LT(alive.transform().position().y, roof - 1.3f) << "it fell with its floor";
  EXPECT_TRUE(alive.isAlive);

  SolidPart* underDead = FloorUnder(r, dead);
  ASSERT_NE(underDead, nullptr);
  DestroyFloor(r, *underDead);
  r.Frames(90);
  EXPECT_LT(r.Object("/Enemies/RoofWest/Hips").transform().position().y, lying - 1.5f)
      << "the ragdoll tumbled down through the broken roof";
}

}  // namespace
}  // namespace gf::game::testing
