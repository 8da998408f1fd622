// How the physics layer scales with the number of bodies: the time to add N frozen pieces through
// the scene components (what a level load pays), the time to remove a tenth of them, and the cost of
// one short ray among them. Pieces stand on a grid of fixed spacing, so a ray of fixed length meets
// the same few pieces whatever N is: only the layer's own bookkeeping can make it dearer.
// Figures are printed beside the first row of the same run (1,000 bodies unless counts are given).
// Build with -DGF_BUILD_BENCH=ON
// -DCMAKE_BUILD_TYPE=Release.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/body_def.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace gf::engine;

constexpr float kSpacing = 0.5f;
constexpr int kRays = 4000;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Row {
  int bodies = 0;
  double buildMs = 0, removeMs = 0, rayUs = 0;
  int hits = 0;
};

Row Measure(int count) {
  Engine engine(EngineConfig{.echoLog = false});
  PhysicsSystem* physics = engine.AddSystem(std::make_unique<PhysicsSystem>());
  engine.scenes().ReplaceWith(std::make_unique<Scene>(&engine, "bench"));
  Scene& scene = *engine.activeScene();
  // Pieces sit a few levels down, as in a building (root / kind group / part / pieces).
  SceneObject* parent = scene.CreateObject("Building");
  parent = scene.CreateObject("Walls", parent);
  parent = scene.CreateObject("Part", parent);
  const int side = static_cast<int>(std::ceil(std::sqrt(count / 10.0)));

  Row row;
  row.bodies = count;
  std::vector<SceneObject*> pieces;
  pieces.reserve(count);
  const auto buildStart = Clock::now();
  for (int i = 0; i < count; ++i) {
    SceneObject* piece = scene.CreateObject("Piece", parent);
    const int level = i / (side * side), cell = i % (side * side);
    piece->transform().SetPosition({(cell % side) * kSpacing, level * kSpacing, (cell / side) * kSpacing});
    piece->Attach<BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
    RigidBody* rb = piece->Attach<RigidBody>();
    rb->SetConstraints(Freeze::All);
    pieces.push_back(piece);
  }
  physics->Sync();
  row.buildMs = MsSince(buildStart);
  // A second of play first: rays are cast in a running level, not in the frame it loaded.
  for (int frame = 0; frame < 50; ++frame) engine.RunFrame(0.02f);

  // The same short horizontal rays at every size: from spread-out places in one fixed patch around
  // the grid's middle, on the inner floors (the top floor of a larger grid is only part full), and
  // short enough to end inside the grid. Each ray meets the same neighbourhood whatever N is; only the
  // world around it grows.
  const float middle = (side - 1) * kSpacing * 0.5f;
  const glm::vec3 direction{1.f, 0.f, 0.3f};
  const auto rayStart = Clock::now();
  for (int r = 0; r < kRays; ++r) {
    const float u = std::fmod(r * 0.618034f, 1.f), v = std::fmod(r * 0.414214f, 1.f);
    const glm::vec3 origin{middle - 2.f + 2.f * u, (1 + r % 8) * kSpacing, middle - 1.5f + 2.4f * v};
    RaycastHit hit;
    if (Physics::Raycast(engine, origin, direction, 2.f, -1, hit)) ++row.hits;
  }
  row.rayUs = MsSince(rayStart) * 1000.0 / kRays;

  const auto removeStart = Clock::now();
  for (int i = 0; i < count; i += 10) pieces[i]->Activate(false);
  physics->Sync();
  row.removeMs = MsSince(removeStart);
  return row;
}

}  // namespace

// Optional arguments: the body counts to measure (default 1,000 to 8,000), e.g. to profile one size.
int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1000, 2000, 4000, 8000};
  std::printf(
      "bodies  build ms  build us/body  x 1,000-row  remove 10%% ms  x 1,000-row  ray us  x 1,000-row  "
      "hits\n");
  Row first;
  for (int count : counts) {
    const Row row = Measure(count);
    if (first.bodies == 0) first = row;
    const double perBody = row.buildMs * 1000.0 / count, firstPerBody = first.buildMs * 1000.0 / first.bodies;
    const double perRemoved = row.removeMs / count, firstPerRemoved = first.removeMs / first.bodies;
    std::printf("%6d  %8.2f  %13.2f  %11.2f  %13.2f  %11.2f  %6.2f  %11.2f  %4d\n", count, row.buildMs,
                perBody, perBody / firstPerBody, row.removeMs, perRemoved / firstPerRemoved, row.rayUs,
                row.rayUs / first.rayUs, row.hits);
  }
  std::printf(
      "(x 1,000-row: per-body cost of adding and removing, and the cost of one ray, against the 1,000-body "
      "row; 1.00 means linear adding and a ray that costs the same at every size)\n");
  return 0;
}
