/*
 * Feeds hand-made frames to NullRenderer, which draws no picture but validates meshes and pieces,
 * groups draw items and fills in RenderStats, so these rules can be tested without a display.
 * Meshes and materials are created first, their handles go into a FrameDescription, and the counts
 * are read after RenderFrame. BuildDrawBatches and UiDrawList are also tested directly, without a
 * renderer.
 */
#include "engine/render/null_renderer.h"

#include <gtest/gtest.h>

#include <glm/ext/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/render/mesh_primitives.h"

namespace gf::engine {
namespace {

TEST(NullRendererTest, GroupsItemsByMeshAndMaterial) {
  NullRenderer renderer;
  const MeshHandle box = renderer.CreateMesh(MakeBox());
  const MeshHandle plane = renderer.CreateMesh(MakePlane());
  const MaterialHandle brick = renderer.CreateMaterial({.color = {1, 0, 0, 1}});
  const MaterialHandle glass = renderer.CreateMaterial({.color = {1, 1, 1, 0.4f}});
  FrameDescription frame;
  // Interleaved on purpose: batching must not depend on the order items arrive in.
  for (int i = 0; i < 3000; ++i)
    frame.items.push_back({box, i % 2 ? brick : glass, glm::translate(glm::mat4(1.f), {float(i), 0, 0})});
  // The 3000 boxes split into 1500 brick and 1500 glass, two batches; the plane shares the brick
  // material but not the mesh, so it makes a third.
  frame.items.push_back({plane, brick});
  frame.items.push_back({MeshHandle{}, brick});  // nothing to draw: skipped
  // Outlining the item without a mesh shows that a skipped item is left out of the outline count
  // as well.
  frame.items.back().outlined = true;
  // This box joins the brick boxes although it is outlined, so the batches stay at three. Items
  // drawn are 3000 + 1 + 1 = 3002, without the one that has no mesh.
  frame.items.push_back({box, brick, glm::mat4(1.f), true});
  renderer.RenderFrame(frame);
  const RenderStats& stats = renderer.LastFrameStats();
  EXPECT_EQ(stats.drawItems, 3002);
  EXPECT_EQ(stats.batches, 3);
  EXPECT_EQ(stats.outlined, 1);
  EXPECT_EQ(renderer.FrameCount(), 1);
}

// Items alternate between mesh 1 and mesh 2, and each carries its frame index as its x position.
// Mesh 1 must therefore come out as 0, 2, 4 in the first batch, and the second batch starts at
// slot 3.
TEST(NullRendererTest, BatchesKeepFrameOrderInside) {
  std::vector<DrawItem> items;
  for (int i = 0; i < 6; ++i)
    items.push_back(
        {MeshHandle{1u + i % 2}, MaterialHandle{1}, glm::translate(glm::mat4(1.f), {float(i), 0, 0})});
  BatchedItems batched;
  BuildDrawBatches(items, batched);
  ASSERT_EQ(batched.batches.size(), 2u);
  EXPECT_EQ(batched.batches[0].count, 3u);
  EXPECT_EQ(batched.ordered[0]->world[3].x, 0.f);
  EXPECT_EQ(batched.ordered[1]->world[3].x, 2.f);
  EXPECT_EQ(batched.ordered[2]->world[3].x, 4.f);
  EXPECT_EQ(batched.batches[1].first, 3u);
}

TEST(NullRendererTest, CountsParticlesAndUi) {
  NullRenderer renderer;
  FrameDescription frame;
  frame.particles.push_back({.particles = std::vector<Particle>(40)});
  frame.particles.push_back({.particles = std::vector<Particle>(2), .additive = true});
  frame.ui.AddRect({{0, 0}, {10, 10}}, glm::vec4(1.f));
  frame.ui.AddRect({{0, 0}, {10, 10}}, glm::vec4(1.f), TextureHandle{3});
  frame.ui.AddRoundedRect({{0, 0}, {200, 80}}, 20.f, glm::vec4(1.f));
  renderer.RenderFrame(frame);
  EXPECT_EQ(renderer.LastFrameStats().particles, 42);
  // Plain, textured, plain again: three runs so the draw order is kept.
  EXPECT_EQ(renderer.LastFrameStats().uiCommands, 3);
  // The two plain rectangles take two triangles each, which is the 4; the rounded one must add
  // more than 30 for its corners.
  EXPECT_GT(renderer.LastFrameStats().uiTriangles, 4 + 30);
  // There are no pixels to hand back, so asking for the output gives a failed result.
  EXPECT_FALSE(renderer.ReadOutput());
}

TEST(NullRendererTest, RefusesInvalidMeshesAndKeepsBoundsAndMaterials) {
  NullRenderer renderer;
  Mesh broken = MakeBox();
  broken.indices[4] = 500;
  EXPECT_FALSE(renderer.CreateMesh(broken));
  const MeshHandle box = renderer.CreateMesh(MakeBox({2, 2, 2}));
  EXPECT_EQ(renderer.MeshBounds(box).max, glm::vec3(1.f));
  const MaterialHandle m = renderer.CreateMaterial({});
  // The handle stays the same while what it stands for changes, so items holding it need no
  // update.
  renderer.UpdateMaterial(m, {.color = {0, 0, 1, 1}, .unlit = true});
  EXPECT_TRUE(renderer.MaterialOf(m).unlit);
  // One, not two: the refused mesh must not be kept.
  EXPECT_EQ(renderer.MeshCount(), 1u);
}

TEST(NullRendererTest, PieceSetsRefuseBadPiecesAndCountWhatShows) {
  // Declared before the renderer, so it is destroyed after it; the log sink writes into it by
  // reference.
  std::vector<std::string> log;
  NullRenderer renderer(
      NullRendererDef{.log = LogSink([&](std::string_view line) { log.emplace_back(line); })});
  const MaterialHandle wall = renderer.CreateMaterial({}), glass = renderer.CreateMaterial({});
  const Mesh box = MakeBox();
  Mesh broken = MakeBox();
  broken.indices[4] = 500;
  // Each entry has one fault, and the message must give the number of the faulty piece, counted
  // from 0.
  const struct {
    std::vector<PieceDef> pieces;
    const char* reason;
  } refused[] = {
      {{}, "it has no pieces"},
      {{{&box, wall}, {nullptr, wall}}, "piece 1 has no mesh"},
      {{{&box, MaterialHandle{}}}, "piece 0 has no material"},
      {{{&box, wall}, {&broken, wall}}, "piece 1 (\"box\") "},
  };
  for (const auto& c : refused) {
    // Cleared for each case, so the size check below proves that one refusal writes exactly one
    // line.
    log.clear();
    EXPECT_FALSE(renderer.CreatePieceSet(c.pieces)) << c.reason;
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(c.reason), std::string::npos) << log[0];
  }
  const PieceSetHandle set = renderer.CreatePieceSet({{&box, wall}, {&box, glass}, {&box, wall}});
  ASSERT_TRUE(set);
  FrameDescription frame;
  // Matrices and visibility flags go by piece, in the order the set was created. With flags 1, 0,
  // 1 both wall pieces show and share one draw call, while the glass between them costs none.
  frame.pieceSets.push_back({set, std::vector<glm::mat4>(3, glm::mat4(1.f)), {1, 0, 1}});
  renderer.RenderFrame(frame);
  EXPECT_EQ(renderer.LastFrameStats().pieces, 2);
  EXPECT_EQ(renderer.LastFrameStats().drawCalls, 1) << "the glass piece is hidden: one material shows";
}

TEST(UiDrawListTest, RoundedRectStaysInsideItsRectPlusHalfTheFeather) {
  UiDrawList ui;
  const ScreenRect rect{{100, 100}, {300, 180}};
  ui.AddRoundedRect(rect, 30.f, glm::vec4(1.f), 4.f);
  for (const UiVertex& v : ui.Vertices()) {
    // A feather of 4 is centred on the edge, so it reaches 2 pixels outside; the extra 0.01 is for
    // rounding.
    EXPECT_GE(v.position.x, 100.f - 2.01f);
    EXPECT_LE(v.position.x, 300.f + 2.01f);
    EXPECT_GE(v.position.y, 100.f - 2.01f);
    EXPECT_LE(v.position.y, 180.f + 2.01f);
  }
  // A radius larger than half the height is clamped: a pill, not a bow-tie.
  UiDrawList pill;
  // The rectangle is 80 high, so the radius of 500 must come down to 40. With no feather, nothing
  // may pass the edge at 180.
  pill.AddRoundedRect(rect, 500.f, glm::vec4(1.f), 0.f);
  for (const UiVertex& v : pill.Vertices()) EXPECT_LE(v.position.y, 180.f + 1e-3f);
}

}  // namespace
}  // namespace gf::engine
