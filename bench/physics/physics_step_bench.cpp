// Cost of one physics step with thousands of small convex pieces settling on a floor, through
// PhysicsWorld and through a bare Bullet world set up the same way, so the layer's overhead reads
// as a ratio. Build with -DGF_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/mesh_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;
constexpr int kSteps = 250;  // 5 s: falling, piling up and mostly settling

// Pieces on a grid, a few layers high, every other one a hull (a wedge) and the rest boxes.
glm::vec3 PiecePosition(int i, int count) {
  // Adding 1 after rounding down makes side * side exceed count / 4, so there are at most four
  // layers, and side stays above zero for the divisions below. With 1000 pieces, sqrt(250) is
  // 15.8, side is 16, a layer holds 256 and the last piece is on layer 3.
  const int side = static_cast<int>(std::sqrt(count / 4.f)) + 1;
  const int layer = i / (side * side), cell = i % (side * side);
  // Pieces are 0.3 across on a 0.45 pitch, so none overlap at the start. The lowest centres are at
  // 0.5, which leaves 0.35 to fall to the floor's top at y = 0.
  return {(cell % side - side / 2) * 0.45f, 0.5f + layer * 0.45f, (cell / side - side / 2) * 0.45f};
}
// A triangular prism: half of the 0.3 cube the boxes use, cut along a diagonal. WedgeMesh repeats
// its extents as bounds, so change both together.
const std::vector<glm::vec3> kWedge = {{-0.15f, -0.15f, -0.15f}, {0.15f, -0.15f, -0.15f},
                                       {-0.15f, 0.15f, -0.15f},  {-0.15f, -0.15f, 0.15f},
                                       {0.15f, -0.15f, 0.15f},   {-0.15f, 0.15f, 0.15f}};

struct Figures {
  double median = 0, p99 = 0, total = 0;
};

// Takes a copy because it sorts. Needs at least one sample, since it indexes without checking. For
// 250 samples the median is index 125 and p99 is index 247 (247.5 cut down).
Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  Figures f;
  f.median = ms[ms.size() / 2];
  f.p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99))];
  for (double m : ms) f.total += m;
  return f;
}

class CountingListener : public gf::engine::ContactListener {
 public:
  void OnContactEnter(const gf::engine::CollisionEvent&) override { ++contacts; }
  long contacts = 0;
};

Figures RunLayer(int count, long& events) {
  using namespace gf::engine;
  PhysicsWorld world;
  CountingListener listener;
  world.SetContactListener(&listener);
  const BodyId floor = world.CreateBody({.type = BodyType::Static, .position = {0, -0.5f, 0}});
  // The size here is the full extent; the bare world passes half extents (100, 0.5, 100) for the
  // same floor.
  world.AddCollider(floor, {.shape = ShapeKind::Box, .size = {200, 1, 200}});
  for (int i = 0; i < count; ++i) {
    const BodyId piece = world.CreateBody({.position = PiecePosition(i, count), .mass = 0.5f});
    if (i % 2)
      world.AddCollider(piece, {.shape = ShapeKind::ConvexHull, .points = kWedge});
    else
      world.AddCollider(piece, {.shape = ShapeKind::Box, .size = {0.3f, 0.3f, 0.3f}});
  }
  std::vector<double> ms;
  for (int s = 0; s < kSteps; ++s) {
    const auto start = Clock::now();
    world.Step(kStep);
    // The clock is read before push_back runs, so growth of the vector stays out of the measured
    // time.
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  events = listener.contacts;
  return Summarise(ms);
}

// A wedge shown by the piece, for its convex mesh collider.
class WedgeMesh : public gf::engine::Component, public gf::engine::MeshSource {
  GF_COMPONENT(WedgeMesh)
 public:
  WedgeMesh() {
    shape.positions = kWedge;
    shape.boundsMin = glm::vec3(-0.15f);
    shape.boundsMax = glm::vec3(0.15f);
  }
  // Points into this component, so the result is valid only while the component lives.
  const gf::engine::MeshShape* GetMeshShape() const override { return &shape; }
  gf::engine::MeshShape shape;
};
void WedgeMesh::Reflect(gf::engine::TypeBuilder<WedgeMesh>&) {}

// The same scene made of scene objects with RigidBody and collider components, stepped through
// the engine's frame loop (one fixed step per frame): what the game pays per step.
Figures RunComponents(int count) {
  using namespace gf::engine;
  Engine engine(EngineConfig{.echoLog = false});
  engine.AddSystem(std::make_unique<PhysicsSystem>());
  engine.scenes().ReplaceWith(std::make_unique<Scene>(&engine, "bench"));
  Scene& scene = *engine.activeScene();
  SceneObject* floor = scene.CreateObject("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->Attach<BoxCollider>()->SetSize({200, 1, 200});
  for (int i = 0; i < count; ++i) {
    SceneObject* piece = scene.CreateObject("Piece");
    piece->transform().SetPosition(PiecePosition(i, count));
    if (i % 2) {
      piece->Attach<WedgeMesh>();
      piece->Attach<MeshCollider>()->SetConvex(true);
    } else {
      piece->Attach<BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
    }
    // Only the pieces get a RigidBody; the floor has just its collider.
    piece->Attach<RigidBody>()->SetMass(0.5f);
  }
  std::vector<double> ms;
  for (int s = 0; s < kSteps; ++s) {
    const auto start = Clock::now();
    engine.RunFrame(kStep);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Summarise(ms);
}

// The same scene straight on Bullet, with the settings PhysicsWorld uses.
Figures RunBare(int count) {
  // Bullet's world keeps pointers to these four objects and owns none of them, so they are
  // declared first and destroyed after it.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Bullet then refreshes bounding boxes only for active bodies, so sleeping pieces cost less per
  // step.
  world.setForceUpdateAllAabbs(false);
  // Bodies point at their shapes, so shapes are declared first and outlive them.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  auto floorShape = std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100));
  // Zero mass makes the body static. With no motion state, its place is set directly on the next
  // line, before it is added to the world.
  auto floor = std::make_unique<btRigidBody>(0.f, nullptr, floorShape.get());
  floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(floor.get());
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<btCollisionShape> shape;
    if (i % 2) {
      auto hull = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounds update for each point; recalcLocalAabb then does it once
      // for all six.
      for (glm::vec3 p : kWedge) hull->addPoint(btVector3(p.x, p.y, p.z), false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      // A hull's margin is added outside its points, while a box keeps its margin within its half
      // extents, so the box below stays 0.3 across.
      hull->setMargin(0.01f);
      shape = std::move(hull);
    } else {
      auto box = std::make_unique<btBoxShape>(btVector3(0.15f, 0.15f, 0.15f));
      box->setMargin(0.0375f);
      shape = std::move(box);
    }
    btVector3 inertia;
    // The constructor's default inertia is zero, which Bullet treats as a body that cannot be
    // turned by contacts, so it is worked out from the shape first.
    shape->calculateLocalInertia(0.5f, inertia);
    auto body = std::make_unique<btRigidBody>(0.5f, nullptr, shape.get(), inertia);
    const glm::vec3 p = PiecePosition(i, count);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    body->setDamping(0.f, 0.05f);
    world.addRigidBody(body.get());
    // Moving the unique_ptr leaves the shape at the same address, so the body's raw pointer to it
    // still holds.
    shapes.push_back(std::move(shape));
    bodies.push_back(std::move(body));
  }
  std::vector<double> ms;
  for (int s = 0; s < kSteps; ++s) {
    const auto start = Clock::now();
    // With zero substeps Bullet advances by exactly kStep in one go. Its default would gather time
    // and run fixed steps of 1/60 s, and 0.02 s would not match one of those.
    world.stepSimulation(kStep, 0);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  // The bodies are declared after the world and so destroyed before it; left in, the world's
  // destructor would walk dangling pointers.
  for (auto& body : bodies) world.removeRigidBody(body.get());
  world.removeRigidBody(floor.get());
  return Summarise(ms);
}

}  // namespace

int main() {
  std::printf(
      "pieces  steps  components median / p99 ms  world median / p99 ms  bare median / p99 ms  "
      "components/bare  world/bare  contact enters\n");
  for (int count : {1000, 4000}) {
    long events = 0;
    const Figures components = RunComponents(count);
    const Figures layer = RunLayer(count, events);
    const Figures bare = RunBare(count);
    // The ratios divide total times over all steps, not medians, so the costly steps of the
    // pile-up count in full. The contact count comes from the PhysicsWorld run alone.
    std::printf(
        "%6d  %5d  %8.3f / %8.3f         %8.3f / %8.3f    %8.3f / %8.3f   %6.3f           %6.3f      %ld\n",
        count, kSteps, components.median, components.p99, layer.median, layer.p99, bare.median, bare.p99,
        components.total / bare.total, layer.total / bare.total, events);
  }
  return 0;
}
