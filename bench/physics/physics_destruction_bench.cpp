// What a destructible building costs the physics: 3,000 touching pieces held in place (every axis
// frozen) against a bare Bullet world holding the same boxes as static objects; the step after a
// hit frees a few pieces against the intact step plus those pieces alone; 3,000 pieces released at
// once, with Bullet's sleep settings and with the debris settings the game gives its pieces; and
// the time to add 3,000 held pieces through the scene components (a level load).
// Build with -DGF_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/mesh_source.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace gf::engine;

constexpr float kStep = 0.02f;
constexpr float kSize = 0.5f;  // pieces touch face to face
constexpr int kPieces = 3000;
constexpr int kFreed = 30;
// What the levels give released pieces (their towers' DebrisSettling, tools/levels/make_levels.py).
constexpr SleepDef kDebrisSleep{.speed = 0.8f, .spinDeg = 90.f, .after = 0.25f, .settle = true};
constexpr float kDebrisLinearDamping = 0.05f, kDebrisAngularDamping = 0.3f;

// A block 15 wide, 20 high and 10 deep standing on the floor.
glm::vec3 PiecePosition(int i) {
  return {(i % 15) * kSize, kSize * 0.5f + (i / 150) * kSize, ((i / 15) % 10) * kSize};
}

double Ms(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0.0 : ms[ms.size() / 2];
}

template <class StepFn>
double MedianStep(int steps, StepFn&& step) {
  std::vector<double> ms;
  for (int s = 0; s < steps; ++s) {
    const auto start = Clock::now();
    step();
    ms.push_back(Ms(start));
  }
  return Median(ms);
}

double BareStaticBlock() {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);
  btBoxShape floorShape(btVector3(50, 0.5f, 50));
  btBoxShape box(btVector3(kSize / 2, kSize / 2, kSize / 2));
  box.setMargin(0.04f);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  bodies.push_back(std::make_unique<btRigidBody>(0.f, nullptr, &floorShape));
  bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  for (int i = 0; i < kPieces; ++i) {
    const glm::vec3 p = PiecePosition(i);
    bodies.push_back(std::make_unique<btRigidBody>(0.f, nullptr, &box));
    bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
  }
  for (auto& body : bodies) world.addRigidBody(body.get());
  for (int s = 0; s < 20; ++s) world.stepSimulation(kStep, 0);
  const double median = MedianStep(200, [&] { world.stepSimulation(kStep, 0); });
  for (auto& body : bodies) world.removeRigidBody(body.get());
  return median;
}

struct Block {
  PhysicsWorld world;
  std::vector<BodyId> pieces;
  explicit Block(bool withPieces) {
    const BodyId floor = world.CreateBody({.type = BodyType::Static, .position = {0, -0.5f, 0}});
    world.AddCollider(floor, {.shape = ShapeKind::Box, .size = {100, 1, 100}});
    if (!withPieces) return;
    for (int i = 0; i < kPieces; ++i) {
      pieces.push_back(world.CreateBody({.position = PiecePosition(i), .mass = 0.5f, .freeze = Freeze::All}));
      world.AddCollider(pieces.back(), {.shape = ShapeKind::Box, .size = glm::vec3(kSize)});
    }
  }
  void Release(BodyId piece, int i, bool debris) {
    if (debris) {
      world.SetSleep(piece, kDebrisSleep);
      world.SetDamping(piece, kDebrisLinearDamping, kDebrisAngularDamping);
    }
    world.SetFreeze(piece, Freeze::None);
    (void)i;
  }
};

// A hit on the top of the block: pieces of the top layer thrown up and out.
void Throw(PhysicsWorld& world, BodyId piece, int i) {
  world.SetVelocity(piece, {2.f + (i % 5), 4.f, (i % 3) - 1.f});
}

struct Released {
  double sleepSeconds = -1, movingMs = 0, restMs = 0;
};

// Released in place (the block stands and jitters), or blown apart (pieces thrown out and up from
// the block's middle, tumbling down into a pile).
Released ReleaseAll(bool debris, bool blown) {
  Block block(true);
  block.world.Step(kStep);
  const glm::vec3 middle = PiecePosition(kPieces / 2 + 7);
  for (int i = 0; i < kPieces; ++i) {
    block.Release(block.pieces[i], i, debris);
    if (blown) {
      glm::vec3 out = PiecePosition(i) - middle;
      out.y = 0.f;
      block.world.SetVelocity(block.pieces[i], out * 1.5f + glm::vec3(0, 2.f + (i % 7) * 0.3f, 0));
    }
  }
  std::vector<double> moving;
  Released r;
  for (int s = 0; s < 1000 && r.sleepSeconds < 0; ++s) {
    const auto start = Clock::now();
    block.world.Step(kStep);
    moving.push_back(Ms(start));
    if (block.world.GetStats().awakeBodies == 0) r.sleepSeconds = (s + 1) * kStep;
  }
  r.movingMs = Median(moving);
  r.restMs = MedianStep(100, [&] { block.world.Step(kStep); });
  return r;
}

// The step's contact bookkeeping (reading only manifolds whose contacts changed) against the pass
// over every contact point it replaced, both run on the same ticks of one world.
struct Bookkeeping {
  double oursUs = 0, everyPointUs = 0;
  int mismatches = 0, touching = 0;
};

Bookkeeping BookkeepingOf(PhysicsWorld& world, int steps) {
  world.SetContactBookkeepingCheck(true);
  for (int s = 0; s < steps; ++s) world.Step(kStep);
  const PhysicsWorld::ContactBookkeepingCheck check = world.GetContactBookkeepingCheck();
  world.SetContactBookkeepingCheck(false);
  const double perTick = 1e6 / std::max(1, check.ticks);
  return {check.bookkeepingSeconds * perTick, check.everyPointSeconds * perTick, check.mismatches,
          world.GetStats().touchingPairs};
}

// A resting pile: the block released in place with Bullet's sleep, which never puts it to sleep,
// so every contact stays; measured after 1 s. Falling: the block blown apart with the debris
// settings, measured over the first 2 s as it flies, lands and settles.
Bookkeeping RestingPileBookkeeping() {
  Block block(true);
  block.world.Step(kStep);
  for (int i = 0; i < kPieces; ++i) block.Release(block.pieces[i], i, false);
  for (int s = 0; s < 50; ++s) block.world.Step(kStep);
  return BookkeepingOf(block.world, 50);
}

Bookkeeping FallingBookkeeping() {
  Block block(true);
  block.world.Step(kStep);
  const glm::vec3 middle = PiecePosition(kPieces / 2 + 7);
  for (int i = 0; i < kPieces; ++i) {
    block.Release(block.pieces[i], i, true);
    glm::vec3 out = PiecePosition(i) - middle;
    out.y = 0.f;
    block.world.SetVelocity(block.pieces[i], out * 1.5f + glm::vec3(0, 2.f + (i % 7) * 0.3f, 0));
  }
  return BookkeepingOf(block.world, 100);
}

// A convex piece mesh for the component path: the game's pieces carry convex mesh colliders.
class PieceMesh : public Component, public MeshSource {
  GF_COMPONENT(PieceMesh)
 public:
  PieceMesh() {
    const float h = kSize / 2;
    for (int corner = 0; corner < 8; ++corner)
      shape.positions.push_back({corner & 1 ? h : -h, corner & 2 ? h : -h, corner & 4 ? h : -h});
    shape.boundsMin = glm::vec3(-h);
    shape.boundsMax = glm::vec3(h);
  }
  const MeshShape* GetMeshShape() const override { return &shape; }
  MeshShape shape;
};
void PieceMesh::Reflect(TypeBuilder<PieceMesh>&) {}

struct ComponentFigures {
  double addMs = 0, stepMs = 0;
};

ComponentFigures ComponentsBlock() {
  Engine engine(EngineConfig{.echoLog = false});
  PhysicsSystem* physics = engine.AddSystem(std::make_unique<PhysicsSystem>());
  engine.scenes().ReplaceWith(std::make_unique<Scene>(&engine, "bench"));
  Scene& scene = *engine.activeScene();
  SceneObject* floor = scene.CreateObject("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->Attach<BoxCollider>()->SetSize({100, 1, 100});
  SceneObject* group = scene.CreateObject("Pieces", scene.CreateObject("Building"));
  ComponentFigures f;
  const auto start = Clock::now();
  for (int i = 0; i < kPieces; ++i) {
    SceneObject* piece = scene.CreateObject("Piece", group);
    piece->transform().SetPosition(PiecePosition(i));
    piece->Attach<PieceMesh>();
    piece->Attach<MeshCollider>()->SetConvex(true);
    RigidBody* rb = piece->Attach<RigidBody>();
    rb->SetConstraints(Freeze::All);
    rb->SetMass(0.5f);
  }
  physics->Sync();
  f.addMs = Ms(start);
  for (int s = 0; s < 20; ++s) engine.RunFrame(kStep);
  f.stepMs = MedianStep(200, [&] { engine.RunFrame(kStep); });
  return f;
}

}  // namespace

int main() {
  // Intact: held pieces against the same boxes as static objects in bare Bullet.
  const double bare = BareStaticBlock();
  Block intact(true);
  for (int s = 0; s < 20; ++s) intact.world.Step(kStep);
  const double held = MedianStep(200, [&] { intact.world.Step(kStep); });
  const PhysicsWorldStats stats = intact.world.GetStats();
  std::printf(
      "3,000 held touching pieces, step median ms:   ours %.4f   bare Bullet static %.4f   ratio %.2f"
      "   (goal <= 1.2 and <= 0.3 ms; %d broadphase pairs, %d moving bodies)\n",
      held, bare, held / bare, stats.broadphasePairs, stats.movingBodies);
  const ComponentFigures components = ComponentsBlock();
  std::printf("  through the components (convex mesh colliders): step %.4f ms, ratio to bare %.2f\n",
              components.stepMs, components.stepMs / bare);

  // A hit frees a few pieces of the top layer and throws them: the next 2 s against the intact step
  // plus the same pieces thrown in a world that holds only the floor.
  for (int i = 0; i < kFreed; ++i) {
    const int piece = kPieces - 1 - i * 4;
    intact.Release(intact.pieces[piece], piece, true);
    Throw(intact.world, intact.pieces[piece], i);
  }
  const double afterHit = MedianStep(100, [&] { intact.world.Step(kStep); });
  Block alone(false);
  // The same support without its pieces: one static box where the lower 19 layers stand.
  const BodyId support = alone.world.CreateBody(
      {.type = BodyType::Static, .position = {7 * kSize, 19 * kSize * 0.5f, 4.5f * kSize}});
  alone.world.AddCollider(support, {.shape = ShapeKind::Box, .size = {15 * kSize, 19 * kSize, 10 * kSize}});
  for (int i = 0; i < kFreed; ++i) {
    const int piece = kPieces - 1 - i * 4;
    const BodyId id = alone.world.CreateBody({.position = PiecePosition(piece),
                                              .mass = 0.5f,
                                              .linearDamping = kDebrisLinearDamping,
                                              .angularDamping = kDebrisAngularDamping,
                                              .sleep = kDebrisSleep});
    alone.world.AddCollider(id, {.shape = ShapeKind::Box, .size = glm::vec3(kSize)});
    Throw(alone.world, id, i);
  }
  const double freedAlone = MedianStep(100, [&] { alone.world.Step(kStep); });
  std::printf(
      "after a hit frees %d pieces, step median ms:  ours %.4f   intact + freed alone %.4f + %.4f   "
      "ratio %.2f   (goal <= 1.5)\n",
      kFreed, afterHit, held, freedAlone, afterHit / (held + freedAlone));

  // Every piece released at once.
  for (bool blown : {false, true}) {
    for (bool debris : {false, true}) {
      const Released r = ReleaseAll(debris, blown);
      std::printf(
          "3,000 released %s, %s: asleep after %s%.2f s of game time, median step until then %.2f ms, "
          "at rest %.4f ms   (goal asleep <= 3 s, at rest <= 0.5 ms)\n",
          blown ? "blown apart" : "in place   ", debris ? "debris settings  " : "Bullet's settings",
          r.sleepSeconds < 0 ? "more than " : "", r.sleepSeconds < 0 ? 1000 * kStep : r.sleepSeconds,
          r.movingMs, r.restMs);
    }
  }

  // Contact bookkeeping per step: kept touching pairs against reading every point.
  for (bool falling : {false, true}) {
    const Bookkeeping b = falling ? FallingBookkeeping() : RestingPileBookkeeping();
    std::printf(
        "contact bookkeeping per step, %s: ours %.1f us   every point read %.1f us   ratio %.2f   "
        "(%d touching pairs at the end; %d ticks where the two disagree, goal 0)\n",
        falling ? "3,000 blown apart, first 2 s" : "3,000 resting pile (awake)  ", b.oursUs, b.everyPointUs,
        b.oursUs / b.everyPointUs, b.touching, b.mismatches);
  }

  std::printf("adding 3,000 held pieces through the components: %.1f ms   (goal well under 150 ms)\n",
              components.addMs);
  return 0;
}
