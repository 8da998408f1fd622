// Mesh colliders from mesh assets (a piece's convex hull, a never-breaking triangle mesh) and the
// surfaces of colliders (friction, bounce), through the components as the game uses them.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_file.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "tests/core/test_support.h"

namespace gf::engine {
namespace {

// A flat-shaded unit cube, as a modelling tool writes it: every face with its own four vertices.
constexpr const char* kCubeMesh = R"(gfmesh 1
vertices 24
v -0.5 -0.5 -0.5  0 -1 0
v  0.5 -0.5 -0.5  0 -1 0
v  0.5 -0.5  0.5  0 -1 0
v -0.5 -0.5  0.5  0 -1 0
v -0.5  0.5 -0.5  0 1 0
v -0.5  0.5  0.5  0 1 0
v  0.5  0.5  0.5  0 1 0
v  0.5  0.5 -0.5  0 1 0
v -0.5 -0.5 -0.5  0 0 -1
v -0.5  0.5 -0.5  0 0 -1
v  0.5  0.5 -0.5  0 0 -1
v  0.5 -0.5 -0.5  0 0 -1
v -0.5 -0.5  0.5  0 0 1
v  0.5 -0.5  0.5  0 0 1
v  0.5  0.5  0.5  0 0 1
v -0.5  0.5  0.5  0 0 1
v -0.5 -0.5 -0.5  -1 0 0
v -0.5 -0.5  0.5  -1 0 0
v -0.5  0.5  0.5  -1 0 0
v -0.5  0.5 -0.5  -1 0 0
v  0.5 -0.5 -0.5  1 0 0
v  0.5  0.5 -0.5  1 0 0
v  0.5  0.5  0.5  1 0 0
v  0.5 -0.5  0.5  1 0 0
triangles 12
f 0 1 2
f 0 2 3
f 4 5 6
f 4 6 7
f 8 9 10
f 8 10 11
f 12 13 14
f 12 14 15
f 16 17 18
f 16 18 19
f 20 21 22
f 20 22 23
)";

// A V-shaped trough, 6 wide and 1 deep, open at the top: its hull would be a solid prism.
constexpr const char* kTroughMesh = R"(gfmesh 1
vertices 6
v -3 1 -2  0 1 0
v -3 1  2  0 1 0
v  0 0 -2  0 1 0
v  0 0  2  0 1 0
v  3 1 -2  0 1 0
v  3 1  2  0 1 0
triangles 4
f 0 1 3
f 0 3 2
f 2 3 5
f 2 5 4
)";

// Fixture with a live scene whose physics messages go to the engine's log, where LogMentions can
// search them.
struct MeshColliderScene : ::testing::Test {
  testing::LiveScene live;
  // Declared after `live` because its initialiser uses live.engine, and members are initialised in
  // order of declaration. The engine takes ownership, so this pointer only borrows the system.
  PhysicsSystem* physics = live.engine.AddSystem(
      std::make_unique<PhysicsSystem>(PhysicsWorldDef{.log = live.engine.log().Sink()}));

  // Builds an object that has a renderer with the parsed mesh but no collider, so each test adds
  // the collider and body it needs. A parse error is reported with EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  SceneObject* MeshObject(const std::string& name, const char* meshText, glm::vec3 position) {
    auto parsed = ParseMeshText(meshText, name + ".gfmesh");
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    SceneObject* o = live.scene->CreateObject(name);
    o->transform().SetPosition(position);
    o->Attach<MeshRenderer>()->mesh = {.path = name, .asset = MakeMeshAsset(std::move(parsed.value()))};
    return o;
  }
  // Searches every line logged so far for a substring, so a message from an earlier frame still
  // counts.
  bool LogMentions(const std::string& text) {
    for (const std::string& line : live.engine.log().lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(MeshColliderScene, ScaledConvexPieceSettlesInsideATriangleMeshTrough) {
  // Without a RigidBody the trough stays in place, so it can keep its triangles and its hollow.
  MeshObject("Trough", kTroughMesh, {0, 0, 0})->Attach<MeshCollider>();
  // Starts 0.2 off the middle and above the rims at y = 1, so it has to slide along the slopes to
  // centre itself.
  SceneObject* piece = MeshObject("Piece", kCubeMesh, {0.2f, 3, 0});
  piece->transform().SetLocalScale(glm::vec3(2.f));
  piece->Attach<MeshCollider>()->SetConvex(true);
  piece->Attach<RigidBody>()->SetMass(3.f);
  live.Frames(240);
  // A 2-wide cube resting on both 1-in-3 slopes: its bottom sits 1/3 above the trough's floor.
  EXPECT_NEAR(piece->transform().position().y, 1.f + 1.f / 3.f, 0.1f) << "in the trough, not on its hull";
  // Reaching x = 0 from 0.2 shows that the slopes guided the piece. On the trough's hull, whose
  // top is flat at y = 1, its centre would rest at y = 2 instead of about 1.33.
  EXPECT_NEAR(piece->transform().position().x, 0.f, 0.1f);
  EXPECT_TRUE(piece->Find<RigidBody>()->IsSleeping());
  EXPECT_FALSE(LogMentions("physics:"));
}

TEST_F(MeshColliderScene, NonConvexMeshMovesOnlyAsItsHullAndAMissingMeshIsNamed) {
  // The troughs are placed 40 apart so that they cannot touch each other.
  SceneObject* dynamic = MeshObject("Dynamic", kTroughMesh, {20, 0, 0});
  dynamic->Attach<MeshCollider>();
  dynamic->Attach<RigidBody>();
  SceneObject* kinematic = MeshObject("Kinematic", kTroughMesh, {-20, 0, 0});
  kinematic->Attach<MeshCollider>();
  kinematic->Attach<RigidBody>()->SetKinematic(true);
  // This object has a collider but no MeshRenderer, so there is no mesh to build from.
  SceneObject* bare = live.scene->CreateObject("Bare");
  bare->Attach<MeshCollider>();
  live.Frames(2);
  EXPECT_TRUE(LogMentions(
      "physics: /Dynamic: a non-convex mesh collider cannot move under physics; using its convex hull"));
  // A kinematic body is moved by the game and not by forces, so it may keep its triangle mesh and
  // nothing is logged about it.
  EXPECT_FALSE(LogMentions("/Kinematic"));
  EXPECT_TRUE(LogMentions("physics: /Bare: mesh collider has no mesh to take its shape from"));
  // Falling back to the hull still yields a working collider, not just a warning.
  EXPECT_TRUE(physics->world().IsAlive(dynamic->Find<MeshCollider>()->colliderId()));
  EXPECT_TRUE(physics->world().IsAlive(kinematic->Find<MeshCollider>()->colliderId()));
}

struct BounceCase {
  float bounce;
  float minRise, maxRise;  // highest point after the first bounce, as a share of the drop
};
// The fixture is already a gtest Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class BounceTest : public MeshColliderScene, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(BounceTest, BallRisesAsFarAsItsSurfaceBounces) {
  SceneObject* floor = live.scene->CreateObject("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  auto* floorBox = floor->Attach<BoxCollider>();
  floorBox->SetSize({10, 1, 10});
  // Bullet multiplies the bounce of the two surfaces, so a floor of 1 leaves the ball's own value
  // to decide: 1 * 0.5 = 0.5.
  floorBox->SetMaterial({.friction = 0.5f, .bounce = 1.f});
  SceneObject* ball = live.scene->CreateObject("Ball");
  // With a radius of 0.25 the ball's underside starts at y = 2, and the floor's top is at 0, so
  // the drop is 2.
  ball->transform().SetPosition({0, 2.25f, 0});
  auto* sphere = ball->Attach<SphereCollider>();
  sphere->radius = 0.25f;
  sphere->material = {.friction = 0.5f, .bounce = GetParam().bounce};
  ball->Attach<RigidBody>();
  float lowest = 10.f, riseAfter = 0.f;
  for (int frame = 0; frame < 120; ++frame) {
    live.Frames(1);
    const float y = ball->transform().position().y - 0.25f;
    if (y < lowest) lowest = y;
    // The rise counts only once the ball has come within 0.05 of the floor. Otherwise the starting
    // height of 2 would be taken for the rise.
    if (lowest < 0.05f) riseAfter = std::max(riseAfter, y);
  }
  // Dividing by the drop of 2 turns the height into the share used in BounceCase.
  EXPECT_GE(riseAfter / 2.f, GetParam().minRise);
  EXPECT_LE(riseAfter / 2.f, GetParam().maxRise);
}

// The speed after a bounce scales with the bounce value and the height with its square: 0.5 gives
// about 0.25 of the drop and 0.9 about 0.81. The ranges leave room around these for stepping.
INSTANTIATE_TEST_SUITE_P(Surfaces, BounceTest,
                         ::testing::Values(BounceCase{0.f, 0.f, 0.03f}, BounceCase{0.5f, 0.15f, 0.35f},
                                           BounceCase{0.9f, 0.6f, 0.9f}));

TEST_F(MeshColliderScene, FrictionHoldsABoxOnASlopeAndAChangedSurfaceLetsItSlide) {
  SceneObject* slope = live.scene->CreateObject("Slope");
  slope->transform().SetEulerDegrees({0, 0, 20});
  slope->Attach<BoxCollider>()->SetSize({20, 1, 4});
  SceneObject* box = live.scene->CreateObject("Box");
  box->transform().SetEulerDegrees({0, 0, 20});
  // Half the slope's thickness plus half the box is 0.5 + 0.5 = 1, so the box starts just touching
  // the surface. The slope must be turned before this point is computed.
  box->transform().SetPosition(slope->transform().LocalToWorldPoint({0, 1.f, 0}));
  auto* boxCollider = box->Attach<BoxCollider>();
  boxCollider->SetSize({1, 1, 1});
  boxCollider->SetMaterial({.friction = 1.f});
  box->Attach<RigidBody>();
  live.Frames(120);
  const glm::vec3 held = box->transform().position();
  EXPECT_NEAR(held.x, slope->transform().LocalToWorldPoint({0, 1.f, 0}).x, 0.05f) << "tan 20 < 0.6";
  // Friction is multiplied in Bullet too, so 0 on the box removes it whatever the slope has.
  boxCollider->SetMaterial({.friction = 0.f});
  // A box that has rested for 120 frames may be asleep, and a sleeping body would not start to
  // slide by itself.
  box->Find<RigidBody>()->WakeUp();
  live.Frames(60);
  // A turn of +20 degrees about z lifts the +x side, so downhill is towards -x.
  EXPECT_LT(box->transform().position().x, held.x - 1.f) << "slides down once its surface is slick";
}

}  // namespace
}  // namespace gf::engine
