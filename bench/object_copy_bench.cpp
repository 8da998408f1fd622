// Copying a building of 3,000 pieces from a template at level start (goal: well under 100 ms).
#include <benchmark/benchmark.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/data/object_copy.h"

namespace gf::engine {
namespace {

// A stand-in for a piece's renderer and destruction parts: a handful of fields and references.
class BenchPiece : public Component {
  GF_COMPONENT(BenchPiece)
 public:
  float health = 10.f, mass = 1.f;
  int32_t kind = 3;
  Color tint;
  glm::vec3 size{1.f};
  Ref<SceneObject> group;
  Ref<Component> solid;
  // The only field held on the heap, so each component owns a separate two-element buffer.
  std::vector<float> drops{1.f, 2.f};
};

// Registers all eight fields by name; a field added to the class needs its own line here to be
// seen through reflection.
void BenchPiece::Reflect(TypeBuilder<BenchPiece>& t) {
  t.Field("health", &BenchPiece::health);
  t.Field("mass", &BenchPiece::mass);
  t.Field("kind", &BenchPiece::kind);
  t.Field("tint", &BenchPiece::tint);
  t.Field("size", &BenchPiece::size);
  t.Field("group", &BenchPiece::group);
  t.Field("solid", &BenchPiece::solid);
  t.Field("drops", &BenchPiece::drops, kHidden);
}

// 30 parts of 100 pieces each, two components per piece.
SceneObject* MakeBuilding(Scene& holder) {
  SceneObject* root = holder.CreateObjectForBuild("Building");
  for (int part = 0; part < 30; ++part) {
    SceneObject* group = holder.CreateObjectForBuild("Part", root);
    auto* solid = group->Attach<BenchPiece>();
    // 99 pieces, because the part object itself is the hundredth: 30 * (1 + 99) = 3,000 below the
    // root.
    for (int i = 0; i < 99; ++i) {
      SceneObject* piece = holder.CreateObjectForBuild("Piece", group);
      // Ten to a row in x, rows rising in y: i = 57 lands at (7, 5, 0).
      piece->transform().SetLocalPosition({float(i % 10), float(i / 10), 0.f});
      auto* a = piece->Attach<BenchPiece>();
      // These references all point inside the building: to the parent, to a component on it, and
      // below to the root.
      a->group = group;
      a->solid = solid;
      piece->Attach<BenchPiece>()->group = root;
    }
  }
  return root;
}

void BM_CopyBuilding3000(benchmark::State& state) {
  Engine engine(EngineConfig{.echoLog = false});
  Scene holder(&engine, "holder");
  // Built in its own scene, so replacing the active scene each iteration leaves the template
  // alone.
  SceneObject* prototype = MakeBuilding(holder);
  for (auto _ : state) {
    state.PauseTiming();
    // Dropping the previous copy stays outside the timing, and copies do not pile up across
    // iterations.
    engine.scenes().ReplaceWith(std::make_unique<Scene>(&engine, "level"));
    state.ResumeTiming();
    SceneObject* copy =
        CopyObject(*prototype, *engine.activeScene(), nullptr, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    benchmark::DoNotOptimize(copy);
  }
  // Root, parts and pieces: 1 + 30 + 2,970 = 3,001; keep in step with MakeBuilding's loops.
  state.counters["objects"] = 1 + 30 + 30 * 99;
}
BENCHMARK(BM_CopyBuilding3000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gf::engine
