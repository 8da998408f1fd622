// Raycasts and sphere overlaps.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/data/layer_file.h"
#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

bool Contains(const std::vector<ColliderId>& list, ColliderId id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Three boxes in a row along +z, which rays from the origin meet in this order: glass (front at z
// = 4.95), a trigger zone (7.5) and a kinematic player (11.5).
class RaycastTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto table = LoadLayerTable(std::string(GF_ASSET_DIR) + "/layers.json", &error);
    ASSERT_TRUE(table) << error;
    // The world is created here and not as a plain member because it needs the loaded layer table.
    // If an ASSERT above fails, gtest skips the test body, so `world` is not used while null.
    world = std::make_unique<PhysicsWorld>(PhysicsWorldDef{.layers = *table});
    glass = AddStaticBox(*world, {0, 0, 5}, {4, 4, 0.1f}, false, table->NameToLayer("Glass"));
    zone = AddStaticBox(*world, {0, 0, 8}, {4, 4, 1}, true, 0);
    player = AddDynamicBox(*world, {0, 0, 12}, glm::vec3(1.f),
                           {.type = BodyType::Kinematic, .layer = table->NameToLayer("Player")});
  }
  std::unique_ptr<PhysicsWorld> world;
  Placed glass, zone, player;
};

TEST_F(RaycastTest, FirstHitOnTheMaskedLayers) {
  const LayerTable& layers = world->Layers();
  // The direction has length 2, yet the distance below is 4.95 in world units, so the ray's length
  // comes from the third argument and not from the direction.
  auto hit = world->Raycast({0, 0, 0}, {0, 0, 2}, 100.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, glass.collider);
  EXPECT_EQ(hit->body, glass.body);
  EXPECT_NEAR(hit->distance, 4.95f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 4.95f, 1e-3f);
  // The normal points back towards the ray's start, against the direction of travel.
  EXPECT_NEAR(hit->normal.z, -1.f, 1e-3f);

  // The mask leaves out the glass and the zone, so the ray passes through both to the player.
  hit = world->Raycast({0, 0, 0}, {0, 0, 1}, 100.f, layers.MaskOf({"Player"}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, player.body);

  hit = world->Raycast({0, 0, 0}, {0, 0, 1}, 100.f, layers.MaskOf({"World", "Player"}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, zone.collider) << "triggers count by default";
  hit = world->Raycast({0, 0, 0}, {0, 0, 1}, 100.f, layers.MaskOf({"World", "Player"}),
                       /*hitTriggers=*/false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, player.body);
}

TEST_F(RaycastTest, NothingFound) {
  // The nearest face is at 4.95, beyond a reach of 4.
  EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, 4.f)) << "too short";
  EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, 100.f, world->Layers().MaskOf({"NoSuchLayer"})));
  // A zero direction cannot be normalised; it has to give no hit.
  EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 0}, 100.f));
  EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, -1}, 100.f));
  // Disabling a collider and removing a body must both hide it from rays, so the ray that found
  // all three now finds nothing.
  world->SetEnabled(glass.collider, false);
  world->SetEnabled(zone.collider, false);
  world->RemoveBody(player.body);
  EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, 100.f));
}

TEST_F(RaycastTest, MovedBodiesAreFoundWhereTheyAreNow) {
  // There is no Step between the move and the ray, so the query itself must see the new pose. At z
  // = 3 the player is now in front of the glass.
  world->SetPose(player.body, {{0, 0, 3}, glm::quat(1, 0, 0, 0)});
  auto hit = world->Raycast({0, 0, 0}, {0, 0, 1}, 100.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, player.body);
}

TEST(QueriesTest, RayNamesTheCompoundChildItHits) {
  PhysicsWorld world;
  const BodyId body = world.CreateBody({.position = {0, 0, 0}, .gravity = false});
  const ColliderId left = world.AddCollider(body, {.shape = ShapeKind::Box, .center = {-2, 0, 0}});
  const ColliderId right = world.AddCollider(body, {.shape = ShapeKind::Sphere, .center = {2, 0, 0}});
  // Each ray goes straight down through one child's centre, so the hit must name that collider and
  // not just the shared body.
  auto hit = world.Raycast({2, 5, 0}, {0, -1, 0}, 10.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, right);
  hit = world.Raycast({-2, 5, 0}, {0, -1, 0}, 10.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, left);
}

TEST(QueriesTest, SphereOverlapFindsEveryTouchingColliderOnce) {
  PhysicsWorld world;
  const Placed near = AddStaticBox(world, {1, 0, 0}, glm::vec3(1.f), false, 6);
  const Placed trigger = AddStaticBox(world, {0, 1.2f, 0}, glm::vec3(1.f), true, 9);
  const Placed far = AddStaticBox(world, {5, 0, 0}, glm::vec3(1.f));
  // Spans x = -1.5 to -0.5 and would touch the sphere, so only its being disabled keeps it out of
  // the result.
  const Placed disabled = AddStaticBox(world, {-1, 0, 0}, glm::vec3(1.f));
  world.SetEnabled(disabled.collider, false);
  const BodyId compound = world.CreateBody({.position = {0, -1.2f, 0}, .gravity = false});
  // Both children reach up to y = -0.95 and to within 0.05 of x = 0, so their nearest points are
  // about 0.951 from the origin, just inside the radius of 1.
  const ColliderId a = world.AddCollider(
      compound, {.shape = ShapeKind::Box, .center = {-0.3f, 0, 0}, .size = {0.5f, 0.5f, 0.5f}});
  const ColliderId b = world.AddCollider(
      compound, {.shape = ShapeKind::Box, .center = {0.3f, 0, 0}, .size = {0.5f, 0.5f, 0.5f}});

  const std::vector<ColliderId> found = world.OverlapSphere({0, 0, 0}, 1.f);
  // Exactly four entries, together with the four handles found below, rules out duplicates: a body
  // with two touching children gives one entry for each child.
  EXPECT_EQ(found.size(), 4u);
  EXPECT_TRUE(Contains(found, near.collider));
  EXPECT_TRUE(Contains(found, trigger.collider));
  EXPECT_TRUE(Contains(found, a));
  EXPECT_TRUE(Contains(found, b));
  EXPECT_FALSE(Contains(found, far.collider));
  EXPECT_FALSE(Contains(found, disabled.collider));
}

}  // namespace
}  // namespace gf::engine
