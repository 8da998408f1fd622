// The level-scale building benchmark, on level 9's generated tower (2,969 pieces, every one a
// frozen body: rigidbodyChance 100), run through the program's own set-up headless. Each figure is
// printed beside its anchor from the same run: a bare Bullet world holding the same shapes (see
// bare_world.h), or the intact step.
//
//   1. level load: the scene file read, every object made, and the first frame (the set-up);
//   2. the physics step with the tower intact;
//   3. the step after one bullet frees a wall's pieces, against the intact step plus what the
//      freed pieces cost bare Bullet;
//   4. one hit releasing a 300-piece part: the dearest frame (logic and physics) in the 3 s after,
//      and how many of its pieces are still awake at 3 s;
//   5. every piece of the tower released and come to rest: the step then.
//
// Build: cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGF_BUILD_BENCH=ON
//        cmake --build build/release --target building_bench && build/release/bench/buildings/building_bench
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/buildings/bare_world.h"
#include "bench/buildings/bench_game.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "game/destruction/destructible_unit.h"
#include "game/destruction/solid_part.h"

namespace {

using namespace gf;
using bench::BenchGame;
using bench::Clock;
using bench::Figures;
using bench::kFrame;
using bench::MsSince;
using bench::Summarise;

Figures BareSteps(bench::BareWorld& world, int n) {
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    const auto start = Clock::now();
    world.Step(bench::kStep);
    ms.push_back(MsSince(start));
  }
  return Summarise(ms);
}

// Colliders of bodies that move: kinematic, or dynamic with an axis free (not a held piece).
void CollectMoving(const engine::SceneObject& o, std::vector<const engine::Collider*>& out) {
  for (const auto& c : o.components()) {
    auto* collider = dynamic_cast<const engine::Collider*>(c.get());
    if (!collider || !collider->IsLive()) continue;
    const auto* body = o.FindInParents<engine::RigidBody>();
    if (body && (body->kinematic || body->constraints != engine::Freeze::All)) out.push_back(collider);
  }
  for (const engine::Transform* child : o.transform().children()) CollectMoving(child->object(), out);
}

std::vector<const engine::Collider*> MovingColliders(const engine::Scene& scene) {
  std::vector<const engine::Collider*> out;
  for (const engine::SceneObject* root : scene.roots()) CollectMoving(*root, out);
  return out;
}

std::vector<const engine::Collider*> CollidersOf(const std::vector<game::DestructibleUnit*>& units) {
  std::vector<const engine::Collider*> out;
  for (auto* u : units)
    if (auto* c = u->object().Find<engine::MeshCollider>()) out.push_back(c);
  return out;
}

void Row(const char* what, double ours, const char* anchorName, double anchor, const char* goal) {
  std::printf("%-52s %9.3f   %-34s %9.3f   ratio %5.2f   goal: %s\n", what, ours, anchorName, anchor,
              anchor > 0 ? ours / anchor : 0.0, goal);
}

void RowUs(const char* what, double oursMs, const char* anchorName, double anchorMs, const char* goal) {
  std::printf("%-52s %9.2f   %-34s %9.2f   ratio %5.2f   goal: %s\n", what, 1e3 * oursMs, anchorName,
              1e3 * anchorMs, anchorMs > 0 ? oursMs / anchorMs : 0.0, goal);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool quick = mode == "--without-full-release";
  // --intact-only: load the level once and step it intact, for profiling that step alone.
  const bool intactOnly = mode == "--intact-only";
  // --after-hit-only: the same for the steps after one bullet frees pieces (case 3 alone).
  const bool afterHitOnly = mode == "--after-hit-only";
  std::printf("building_bench: level 9's tower, every piece a frozen body\n\n");
  const std::string level = bench::EveryPieceABody();

  // 1. Level load, three cold loads (a fresh engine each), against adding the same shapes bare.
  std::vector<double> loads;
  double bareBuild = 0;
  for (int i = 0; i < (intactOnly || afterHitOnly ? 0 : 3); ++i) {
    BenchGame g;
    loads.push_back(g.Load(level));
    if (i == 0) {
      const auto start = Clock::now();
      bench::BareWorld bare(g.scene());
      bareBuild = MsSince(start);
    }
  }
  BenchGame g;
  g.Load(level);
  std::vector<game::DestructibleUnit*> units;
  g.scene().FindPath("/Tower")->FindAllInChildren(units, true);
  std::printf("%zu pieces in %zu parts\n\n", units.size(), g.Parts().size());
  // The level at rest: the guards stand asleep on their platforms about 2 s after the load (until
  // then they are dynamic bodies settling onto them, which the bare worlds hold as fixed things).
  int restFrames = 0;
  while (restFrames < 600 && (restFrames < 20 || g.physics->world().GetStats().awakeBodies > 0)) {
    g.engine.RunFrame(kFrame);
    ++restFrames;
  }
  if (intactOnly) {
    // --intact-only [steps [ours|bare|movers]]: one world stepped, for profiles of that step alone.
    const int steps = argc > 2 ? std::atoi(argv[2]) : 20000;
    const std::string which = argc > 3 ? argv[3] : "ours";
    if (std::getenv("GF_BENCH_BLOCKS"))
      for (int b = 0; b < 20; ++b) {
        const auto stats = g.physics->world().GetStats();
        std::printf("  block %d: %.2f us (%d walked, %d manifolds, %d pairs)\n", b, 1e3 * g.Steps(20).median,
                    stats.steppedObjects, stats.contactManifolds, stats.broadphasePairs);
      }
    double median = 0;
    if (which == "ours") median = g.Steps(steps).median;
    bench::BareWorld bare(g.scene());
    if (which == "movers") bare.MakeKinematic(MovingColliders(g.scene()));
    if (which != "ours") median = BareSteps(bare, steps).median;
    std::printf("step, tower intact (%s), median %.2f us over %d steps\n", which.c_str(), 1e3 * median,
                steps);
    std::filesystem::remove(level);
    return 0;
  }
  if (!loads.empty())
    Row("level load (scene, objects, set-up, first frame), ms", Summarise(loads).median,
        "bare Bullet: add the shapes, ms", bareBuild, "<= 150 ms");

  // 2. The intact tower, at rest.
  const int intactSteps = afterHitOnly ? 1 : 1000;
  std::printf("  (at rest %d frames after the load)\n", restFrames);
  const Figures intact = g.Steps(intactSteps);
  bench::BareWorld bareIntact(g.scene());
  const Figures bareIntactSteps = BareSteps(bareIntact, intactSteps);
  RowUs("step, tower intact, median us", intact.median, "bare Bullet, same shapes static",
        bareIntactSteps.median, "<= 1.2 x bare and <= 300 us");
  std::printf(
      "  (bare world: %d objects; ours walks %d of its Bullet objects a step, %d switched off are out of the "
      "broadphase's trees)\n",
      bareIntact.objects(), g.physics->world().GetStats().steppedObjects,
      g.physics->world().GetStats().parkedObjects);
  // The level's moving things (kinematic bodies: guards' bones, gates; and loose dynamic ones) are
  // not static: the same world with them kinematic and following their colliders, as the step
  // leaves them.
  bench::BareWorld bareWithMovers(g.scene());
  bareWithMovers.MakeKinematic(MovingColliders(g.scene()));
  std::printf("  (%zu colliders of moving bodies)\n", MovingColliders(g.scene()).size());
  const Figures bareMoversSteps = BareSteps(bareWithMovers, intactSteps);
  RowUs("step, tower intact, median us", intact.median, "bare, the moving things kinematic",
        bareMoversSteps.median, "<= 1.2 x bare (the same shapes, moving ones moving)");

  // 3. One bullet frees a wall's pieces.
  std::vector<game::DestructibleUnit*> before;
  for (auto* u : units)
    if (!u->destructed()) before.push_back(u);
  g.Fire({9.f, 5.2f, 1.2f}, {-1.f, 0.f, 0.f}, 400.f);
  for (int i = 0; i < 30; ++i) g.engine.RunFrame(kFrame);
  std::vector<game::DestructibleUnit*> freed;
  for (auto* u : before)
    if (u->destructed() && u->object().IsActiveInTree()) freed.push_back(u);
  const Figures afterHit = g.Steps(100);
  bench::BareWorld bareFreed(g.scene());
  bareFreed.MakeDynamic(CollidersOf(freed), 3.f);
  const Figures bareFreedSteps = BareSteps(bareFreed, 100);
  const double freedCost = std::max(0.0, bareFreedSteps.median - bareIntactSteps.median);
  std::printf("  %zu pieces freed by one bullet\n", freed.size());
  RowUs("step after the hit, median us", afterHit.median, "1.5 x intact + freed pieces' cost",
        1.5 * intact.median + freedCost, "ratio <= 1");
  std::printf("  (bare: intact %.2f us, with the freed pieces dynamic %.2f us)\n",
              1e3 * bareIntactSteps.median, 1e3 * bareFreedSteps.median);
  if (afterHitOnly) {
    std::filesystem::remove(level);
    return 0;
  }

  // 4. One hit releasing a 300-piece part.
  game::SolidPart* wall = bench::AddBigWall(g, 300);
  for (int i = 0; i < 10; ++i) g.engine.RunFrame(kFrame);
  g.Fire({12.f, 1.5f, -2.f}, {0.f, 0.f, -1.f}, 1000.f);
  std::vector<double> frames;
  for (int i = 0; i < 180; ++i) {
    const auto start = Clock::now();
    g.engine.RunFrame(kFrame);
    frames.push_back(MsSince(start));
  }
  int awake = 0, bodies = 0;
  for (const auto* child : wall->shatteredPartsParent->transform().children())
    if (auto* rb = child->object().Find<engine::RigidBody>(); rb && child->object().IsActiveInTree()) {
      ++bodies;
      awake += !rb->IsSleeping();
    }
  const Figures hitFrames = Summarise(frames);
  std::printf("  frames after the hit, ms:");
  for (int i = 0; i < 12; ++i) std::printf(" %.1f", frames[i]);
  std::printf(" ... at 1 s %.1f, 2 s %.1f, 3 s %.1f\n", frames[60], frames[120], frames[179]);
  Row("300-piece release: dearest frame in 3 s, ms", hitFrames.max, "median frame, ms", hitFrames.median,
      "<= 6 ms");
  std::printf("  %d of its %d bodies not asleep 3 s after the hit by RigidBody::IsSleeping (goal: none)\n",
              awake, bodies);

  if (quick) {
    std::filesystem::remove(level);
    return 0;
  }
  // 5. Every piece released and at rest.
  for (game::SolidPart* part : g.Parts()) {
    part->shatteredPartsParent->Activate(true);
    for (const auto& unit : part->shatteredPartList)
      if (unit) unit->DestructUnit();
  }
  // Ten seconds of game time to fall and settle, the step's cost noted each second.
  std::printf("  step after releasing every piece, ms:");
  for (int second = 1; second <= 10; ++second)
    std::printf(" at %d s %.3f (%d awake)", second, g.Steps(50).median,
                g.physics->world().GetStats().awakeBodies);
  std::printf("\n");
  const Figures rest = g.Steps(100);
  std::vector<game::DestructibleUnit*> all;
  g.scene().FindPath("/Tower")->FindAllInChildren(all, true);
  bench::BareWorld bareRest(g.scene());
  bareRest.MakeDynamic(CollidersOf(all), 3.f);
  BareSteps(bareRest, 500);  // the same 10 s for bare Bullet's own sleep
  const Figures bareRestSteps = BareSteps(bareRest, 100);
  Row("step, every piece released and at rest, median ms", rest.median, "bare Bullet, same pieces at rest",
      bareRestSteps.median, "<= 0.5 ms");
  std::printf("  (bare: %d of its pieces still awake)\n", bareRest.awake());
  int fallen = 0, pieceBodies = 0;
  for (auto* u : all)
    if (u->object().Find<engine::RigidBody>() && u->object().IsActiveInTree())
      ++pieceBodies, fallen += u->transform().position().y < -1.f;
  std::printf("  %d of the %d pieces under the ground (goal: none)\n", fallen, pieceBodies);
  std::filesystem::remove(level);
  return 0;
}
