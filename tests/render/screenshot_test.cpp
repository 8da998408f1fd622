// Pixel checks on real GL captures of the demo scene. Needs a display: CI runs the suite under
// xvfb-run -s "-screen 0 1080x1920x24"; without one these tests skip.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <memory>

#include "engine/app/sdl_input_map.h"
#include "engine/app/sdl_window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/screen_fit.h"
#include "tools/render_demo/demo_scene.h"

namespace gf::engine {
namespace {

using demo::DemoLayout;

class ScreenshotTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto window = SdlWindow::Create({.title = "render test", .hidden = true});
    if (!window) {
      skipReason_ = new std::string(window.error());
      return;
    }
    window_ = window.value().release();
    auto renderer = GlRenderer::Create();
    ASSERT_TRUE(renderer) << renderer.error();
    renderer_ = renderer.value().release();
    auto content = demo::LoadDemoContent(*renderer_, {});
    ASSERT_TRUE(content) << content.error();
    content_ = new demo::DemoContent(std::move(content.value()));
  }
  static void TearDownTestSuite() {
    delete content_;
    delete renderer_;  // before the window: it owns the GL context
    delete window_;
    delete skipReason_;
    content_ = nullptr, renderer_ = nullptr, window_ = nullptr, skipReason_ = nullptr;
  }
  void SetUp() override {
    if (skipReason_) GTEST_SKIP() << "no display: " << *skipReason_;
    ASSERT_TRUE(renderer_ && content_);
  }

  static Bitmap Capture(const FrameDescription& frame) {
    auto image = renderer_->RenderToImage(frame, glm::ivec2(kLogicalScreenSize));
    EXPECT_TRUE(image) << image.error();
    return image ? std::move(image.value()) : Bitmap{};
  }

  // Logical pixel (y up) of a world point in the frame's camera.
  static glm::ivec2 Project(const FrameDescription& frame, glm::vec3 world) {
    const glm::mat4 vp = frame.camera.ProjectionMatrix(kLogicalScreenSize.x / kLogicalScreenSize.y) *
                         frame.camera.ViewMatrix();
    const glm::vec4 clip = vp * glm::vec4(world, 1.f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::ivec2((ndc * 0.5f + 0.5f) * kLogicalScreenSize);
  }

  // Mean brightness 0..255 of a 7x7 patch round a logical pixel (y up).
  static float Brightness(const Bitmap& image, glm::ivec2 logical) {
    EXPECT_TRUE(logical.x >= 3 && logical.y >= 3 && logical.x < image.width - 3 &&
                logical.y < image.height - 3)
        << "patch at " << logical.x << "," << logical.y << " is off the picture";
    float sum = 0.f;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const glm::u8vec4 p = image.At(std::clamp(logical.x + dx, 0, image.width - 1),
                                       std::clamp(image.height - 1 - logical.y + dy, 0, image.height - 1));
        sum += 0.299f * p.r + 0.587f * p.g + 0.114f * p.b;
      }
    return sum / 49.f;
  }

  static int CountNear(const Bitmap& image, glm::u8vec4 color, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const glm::ivec4 d = glm::abs(glm::ivec4(image.At(x, y)) - glm::ivec4(color));
        count += (d.r <= tolerance && d.g <= tolerance && d.b <= tolerance) ? 1 : 0;
      }
    return count;
  }

  static inline SdlWindow* window_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
  static inline demo::DemoContent* content_ = nullptr;
  static inline std::string* skipReason_ = nullptr;
};

TEST_F(ScreenshotTest, SceneIsLitWithSkyShadowsAndDistinctFaces) {
  FrameDescription frame;
  demo::BuildDemoFrame(*content_, 0.5f, frame);
  frame.ui.Clear();  // the 3D scene alone, so no panel covers what is measured
  const Bitmap image = Capture(frame);
  ASSERT_EQ(image.width, 1080);

  // Not blank: many different colours.
  std::vector<bool> seen(1 << 15, false);
  int distinct = 0;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    const int key =
        (image.pixels[i] >> 3) << 10 | (image.pixels[i + 1] >> 3) << 5 | (image.pixels[i + 2] >> 3);
    if (!seen[key]) seen[key] = true, ++distinct;
  }
  EXPECT_GT(distinct, 200);

  // A sky gradient: blue at the top, paler towards the horizon.
  const glm::u8vec4 top = image.At(540, 5), lower = image.At(60, 700);
  EXPECT_GT(top.b, top.r + 40);
  EXPECT_GT(lower.r, top.r + 15);

  // The lone box: its front (-z) face is turned to the sun, its +x side away from it.
  const glm::vec3 box = DemoLayout::testBoxCenter;
  const float lit = Brightness(image, Project(frame, box + glm::vec3(0.f, 0.f, -1.5f)));
  const float shaded = Brightness(image, Project(frame, box + glm::vec3(1.5f, 0.f, 0.f)));
  EXPECT_GT(lit - shaded, 40.f) << "lit " << lit << ", shaded " << shaded;

  // The tower's shadow darkens the ground behind it; open ground in front stays bright.
  const float inShadow = Brightness(image, Project(frame, {7.f, 0.f, 9.f}));
  const float open = Brightness(image, Project(frame, {-2.f, 0.f, -16.f}));
  EXPECT_GT(open - inShadow, 35.f) << "open " << open << ", shadow " << inShadow;
}

TEST_F(ScreenshotTest, KeptShadowMapFollowsMovedCasters) {
  FrameDescription frame;
  demo::BuildDemoFrame(*content_, 0.5f, frame);
  frame.ui.Clear();
  const glm::ivec2 shadowed = Project(frame, {7.f, 0.f, 9.f});
  const float before = Brightness(Capture(frame), shadowed);
  Capture(frame);
  EXPECT_FALSE(renderer_->LastFrameStats().shadowMapRedrawn) << "nothing moved, the map should be kept";
  {
    // Things that cast no shadow (the ground here; bullets and sparks in play) may come, go and
    // move without a redraw.
    FrameDescription busy = frame;
    for (DrawItem& item : busy.items)
      if (item.material == content_->groundMaterial) item.world[3].x += 3.f;
    for (int i = 0; i < 5; ++i)
      busy.items.insert(busy.items.begin(), {content_->box, content_->groundMaterial,
                                             glm::translate(glm::mat4(1.f), glm::vec3(float(i), 1.f, -3.f))});
    Capture(busy);
    EXPECT_FALSE(renderer_->LastFrameStats().shadowMapRedrawn) << "only non-casting items changed";
  }
  // Carry the tower far away: the ground it shaded must light up, not keep a stale shadow.
  for (DrawItem& item : frame.items)
    if (item.mesh == content_->box && item.material != content_->accentMaterial) item.world[3].x += 200.f;
  const float after = Brightness(Capture(frame), shadowed);
  EXPECT_TRUE(renderer_->LastFrameStats().shadowMapRedrawn);
  EXPECT_GT(after - before, 35.f) << "before " << before << ", after " << after;
  // Changing only whether a material casts must redraw the map too.
  Material accent = {.color = {0.93f, 0.93f, 0.95f, 1.f}, .castsShadow = false};
  renderer_->UpdateMaterial(content_->accentMaterial, accent);
  Capture(frame);
  EXPECT_TRUE(renderer_->LastFrameStats().shadowMapRedrawn);
  accent.castsShadow = true;
  renderer_->UpdateMaterial(content_->accentMaterial, accent);
}

// Items that stand still cast into the kept layer as resting pieces do: one moving box is drawn
// over the kept layer alone, and what it shaded still lights up when it goes.
TEST_F(ScreenshotTest, ItemsStandingStillJoinTheKeptShadowLayerAndLeaveItWhenTheyMove) {
  FrameDescription frame;
  demo::BuildDemoFrame(*content_, 0.5f, frame);
  frame.ui.Clear();
  const glm::ivec2 shadowed = Project(frame, {7.f, 0.f, 9.f});
  const float before = Brightness(Capture(frame), shadowed);
  for (int i = 0; i < 70; ++i) renderer_->RenderFrame(frame);
  EXPECT_FALSE(renderer_->LastFrameStats().shadowMapRedrawn) << "all at rest";

  DrawItem* mover = nullptr;
  for (DrawItem& item : frame.items)
    if (item.mesh == content_->box && item.material != content_->accentMaterial) mover = &item;
  ASSERT_NE(mover, nullptr);
  mover->world[3].y += 0.01f;
  renderer_->RenderFrame(frame);
  EXPECT_TRUE(renderer_->LastFrameStats().staticShadowRedrawn) << "a kept box moved: the layer lets it go";
  for (int i = 0; i < 3; ++i) {
    mover->world[3].y += 0.01f;
    renderer_->RenderFrame(frame);
    EXPECT_TRUE(renderer_->LastFrameStats().shadowMapRedrawn) << "the moving box is drawn";
    EXPECT_FALSE(renderer_->LastFrameStats().staticShadowRedrawn) << "the rest stays kept";
  }
  // Carry the tower away once all of it rests again: the ground lights up at once.
  for (int i = 0; i < 70; ++i) renderer_->RenderFrame(frame);
  for (DrawItem& item : frame.items)
    if (item.mesh == content_->box && item.material != content_->accentMaterial) item.world[3].x += 200.f;
  const float after = Brightness(Capture(frame), shadowed);
  EXPECT_GT(after - before, 35.f) << "before " << before << ", after " << after;
}

// While a moving caster's shadow is drawn, the items it cannot reach read the kept layer and are
// drawn first: the picture is the one drawn once the caster rests in the kept layer itself.
TEST_F(ScreenshotTest, ItemsNoMovingShadowReachesReadTheKeptLayerWithTheSamePicture) {
  FrameDescription frame;
  demo::BuildDemoFrame(*content_, 0.5f, frame);
  frame.ui.Clear();
  for (int i = 0; i < 70; ++i) renderer_->RenderFrame(frame);
  // The lone box in front of the tower: the ground it stands on lies in its shadow's way, the
  // tower's boxes do not.
  DrawItem* mover = nullptr;
  for (DrawItem& item : frame.items)
    if (glm::length(glm::vec3(item.world[3]) - DemoLayout::testBoxCenter) < 0.01f) mover = &item;
  ASSERT_NE(mover, nullptr);
  mover->world[3].x += 1.f;
  const Bitmap moving = Capture(frame);
  const RenderStats stats = renderer_->LastFrameStats();
  EXPECT_TRUE(stats.shadowMapRedrawn);
  EXPECT_GT(stats.itemsBeforeMovingShadow, 0) << "items out of the moving shadow's way go first";
  EXPECT_LT(stats.itemsBeforeMovingShadow, stats.drawItems - 1) << "what it may shade waits for it";
  for (int i = 0; i < 70; ++i) renderer_->RenderFrame(frame);
  const Bitmap resting = Capture(frame);
  EXPECT_EQ(renderer_->LastFrameStats().itemsBeforeMovingShadow, 0) << "nothing moves now";
  ASSERT_EQ(moving.pixels.size(), resting.pixels.size());
  int differing = 0;
  for (std::size_t i = 0; i < moving.pixels.size(); i += 4)
    differing +=
        std::equal(moving.pixels.begin() + i, moving.pixels.begin() + i + 3, resting.pixels.begin() + i) ? 0
                                                                                                         : 1;
  EXPECT_EQ(differing, 0) << stats.itemsBeforeMovingShadow << " of " << stats.drawItems;
}

// A building's pieces as one piece set look as the same pieces drawn one item each, shadows
// included; the kept shadow layer lets go of pieces that move and takes them back once they rest.
TEST_F(ScreenshotTest, PieceSetDrawsLikeItsItemsAndItsShadowLayerFollowsMovedPieces) {
  FrameDescription items;
  demo::BuildDemoFrame(*content_, 0.5f, items);
  items.ui.Clear();
  FrameDescription pieces = items;
  pieces.items.clear();
  const Mesh box = MakeBox();
  std::vector<PieceDef> defs;
  PieceSetDraw draw;
  for (const DrawItem& item : items.items) {
    if (item.mesh == content_->box && item.material != content_->accentMaterial) {
      defs.push_back({&box, item.material});
      draw.worlds.push_back(item.world);
    } else {
      pieces.items.push_back(item);
    }
  }
  ASSERT_GT(defs.size(), 100u);
  draw.set = renderer_->CreatePieceSet(defs);
  ASSERT_TRUE(draw.set);
  draw.visible.assign(defs.size(), 1);
  pieces.pieceSets.push_back(draw);
  const FrameDescription initialPieces = pieces;

  const Bitmap asItems = Capture(items);
  const Bitmap asPieces = Capture(pieces);
  EXPECT_EQ(renderer_->LastFrameStats().pieces + renderer_->LastFrameStats().piecesHidden,
            static_cast<int>(defs.size()));
  EXPECT_LT(renderer_->LastFrameStats().drawCalls, static_cast<int>(defs.size()) / 4)
      << "pieces draw by material, not one by one";
  int differing = 0;
  for (int y = 0; y < asItems.height; ++y)
    for (int x = 0; x < asItems.width; ++x) {
      const glm::ivec4 d = glm::abs(glm::ivec4(asItems.At(x, y)) - glm::ivec4(asPieces.At(x, y)));
      differing += (d.r + d.g + d.b > 24) ? 1 : 0;
    }
  EXPECT_LT(differing, asItems.width * asItems.height / 500) << differing << " pixels differ";

  Capture(pieces);
  EXPECT_FALSE(renderer_->LastFrameStats().shadowMapRedrawn) << "nothing moved";
  PieceSetDraw& set = pieces.pieceSets.back();
  set.visible[0] = 0;
  Capture(pieces);
  EXPECT_EQ(renderer_->LastFrameStats().pieces + renderer_->LastFrameStats().piecesHidden,
            static_cast<int>(defs.size()) - 1)
      << "a hidden piece is not drawn";
  EXPECT_TRUE(renderer_->LastFrameStats().staticShadowRedrawn) << "a kept piece hid";

  // Carry the pieces far away: the ground they shaded lights up at once.
  const glm::ivec2 shadowed = Project(items, {7.f, 0.f, 9.f});
  const float before = Brightness(asPieces, shadowed);
  for (glm::mat4& world : set.worlds) world[3].x += 200.f;
  const float after = Brightness(Capture(pieces), shadowed);
  EXPECT_GT(after - before, 35.f) << "before " << before << ", after " << after;
  EXPECT_EQ(renderer_->LastFrameStats().pieces, 0) << "pieces out of view are left out";
  // Still for a while, they go back into the kept layer, and then nothing is redrawn.
  bool layerRedrawn = false;
  for (int frame = 0; frame < 80; ++frame) {
    renderer_->RenderFrame(pieces);
    layerRedrawn = layerRedrawn || renderer_->LastFrameStats().staticShadowRedrawn;
  }
  EXPECT_TRUE(layerRedrawn);
  renderer_->RenderFrame(pieces);
  EXPECT_FALSE(renderer_->LastFrameStats().shadowMapRedrawn);
  EXPECT_GT(Brightness(Capture(pieces), shadowed) - before, 35.f);

  // Every third piece hidden, scattered through the set: the rest still look as their items do.
  FrameDescription sparseItems = initialPieces;
  sparseItems.pieceSets.clear();
  FrameDescription sparsePieces = initialPieces;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    sparsePieces.pieceSets.back().visible[i] = i % 3 != 0;
    if (i % 3 != 0) sparseItems.items.push_back({content_->box, defs[i].material, draw.worlds[i]});
  }
  const Bitmap sparseAsItems = Capture(sparseItems);
  const Bitmap sparseAsPieces = Capture(sparsePieces);
  differing = 0;
  for (int y = 0; y < sparseAsItems.height; ++y)
    for (int x = 0; x < sparseAsItems.width; ++x) {
      const glm::ivec4 d = glm::abs(glm::ivec4(sparseAsItems.At(x, y)) - glm::ivec4(sparseAsPieces.At(x, y)));
      differing += (d.r + d.g + d.b > 24) ? 1 : 0;
    }
  EXPECT_LT(differing, asItems.width * asItems.height / 500)
      << differing << " pixels differ, every third hidden";
}

// Moving pieces are drawn over a copy of the kept shadow layer. Only those whose shadow can fall
// inside the view are drawn, and each redraw copies the kept layer back over where they were, so
// a piece that jumped away and came back leaves the picture exactly as it was.
TEST_F(ScreenshotTest, MovingPiecesCastOnlyIntoTheViewAndLeaveNoShadowWhereTheyWere) {
  FrameDescription frame;
  demo::BuildDemoFrame(*content_, 0.5f, frame);
  frame.ui.Clear();
  const Mesh box = MakeBox();
  std::vector<PieceDef> defs;
  PieceSetDraw draw;
  std::vector<DrawItem> others;
  for (const DrawItem& item : frame.items) {
    if (item.mesh == content_->box && item.material != content_->accentMaterial) {
      defs.push_back({&box, item.material});
      draw.worlds.push_back(item.world);
    } else {
      others.push_back(item);
    }
  }
  ASSERT_GT(defs.size(), 100u);
  frame.items = others;
  draw.set = renderer_->CreatePieceSet(defs);
  ASSERT_TRUE(draw.set);
  draw.visible.assign(defs.size(), 1);
  frame.pieceSets.push_back(draw);
  PieceSetDraw& set = frame.pieceSets.back();
  const std::vector<glm::mat4> rest = set.worlds;
  for (int i = 0; i < 70; ++i) renderer_->RenderFrame(frame);
  const Bitmap atRest = Capture(frame);

  // Ten pieces jump 15 units aside for one frame, then stand where they stood.
  constexpr int kJumpers = 10;
  const auto jump = [&](float dx) {
    for (int j = 0; j < kJumpers; ++j) set.worlds[j * 7] = glm::translate(rest[j * 7], {dx, 0.f, 0.f});
  };
  jump(-15.f);
  renderer_->RenderFrame(frame);
  EXPECT_EQ(renderer_->LastFrameStats().movingShadowPieces, kJumpers);
  jump(0.f);
  renderer_->RenderFrame(frame);
  EXPECT_TRUE(renderer_->LastFrameStats().shadowMapRedrawn);
  const Bitmap back = Capture(frame);
  EXPECT_EQ(renderer_->LastFrameStats().movingShadowPieces, kJumpers) << "still drawn over the kept layer";
  int differing = 0;
  for (int y = 0; y < atRest.height; ++y)
    for (int x = 0; x < atRest.width; ++x) differing += atRest.At(x, y) != back.At(x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0) << "pixels differ from the tower at rest: a shadow was left where they jumped to";

  // Looking away from the tower, its moving pieces' shadows fall behind the camera: the map is
  // kept however they move, until the camera turns back.
  const CameraView towards = frame.camera;
  frame.camera = CameraView::LookingAt(towards.position, towards.position * 2.f, towards.verticalFovDegrees);
  for (int step = 1; step <= 4; ++step) {
    jump(-0.1f * static_cast<float>(step));
    renderer_->RenderFrame(frame);
    EXPECT_EQ(renderer_->LastFrameStats().movingShadowPieces, 0) << "step " << step;
    if (step > 1) {
      EXPECT_FALSE(renderer_->LastFrameStats().shadowMapRedrawn) << "step " << step;
    }
  }
  frame.camera = towards;
  jump(-0.5f);
  renderer_->RenderFrame(frame);
  EXPECT_EQ(renderer_->LastFrameStats().movingShadowPieces, kJumpers);
  EXPECT_TRUE(renderer_->LastFrameStats().shadowMapRedrawn);
}

// Pieces wholly behind others are left out of the lit pass, and the picture is the one drawn with
// every piece: no piece that shows is missing. Carried away, the nearest pieces reveal those
// behind them, drawn the same frame.
TEST_F(ScreenshotTest, PiecesWhollyBehindOthersAreLeftOutWithoutChangingThePicture) {
  FrameDescription frame;
  demo::BuildDemoFrame(*content_, 0.5f, frame);
  frame.ui.Clear();
  const Mesh box = MakeBox();
  // The same box with one face twice: it draws alike, but as an edge now runs twice one way it is
  // no closed solid, so it hides nothing and every piece of its set is drawn.
  Mesh doubledFace = box;
  doubledFace.indices.insert(doubledFace.indices.end(), box.indices.begin(), box.indices.begin() + 3);
  std::vector<PieceDef> solidBoxes, openBoxes;
  PieceSetDraw draw;
  std::vector<DrawItem> others;
  for (const DrawItem& item : frame.items) {
    if (item.mesh == content_->box && item.material != content_->accentMaterial) {
      solidBoxes.push_back({&box, item.material});
      openBoxes.push_back({&doubledFace, item.material});
      draw.worlds.push_back(item.world);
    } else {
      others.push_back(item);
    }
  }
  ASSERT_GT(solidBoxes.size(), 100u);
  frame.items = others;
  draw.visible.assign(solidBoxes.size(), 1);
  FrameDescription culled = frame, everyPiece = frame;
  draw.set = renderer_->CreatePieceSet(solidBoxes);
  culled.pieceSets.push_back(draw);
  draw.set = renderer_->CreatePieceSet(openBoxes);
  everyPiece.pieceSets.push_back(draw);
  ASSERT_TRUE(culled.pieceSets[0].set && everyPiece.pieceSets[0].set);

  const auto hiddenAndDiffering = [&](int& hidden) {
    const Bitmap all = Capture(everyPiece);
    EXPECT_EQ(renderer_->LastFrameStats().piecesHidden, 0);
    const Bitmap left = Capture(culled);
    hidden = renderer_->LastFrameStats().piecesHidden;
    int differing = 0;
    for (int y = 0; y < all.height; ++y)
      for (int x = 0; x < all.width; ++x) differing += all.At(x, y) != left.At(x, y) ? 1 : 0;
    return differing;
  };
  int hiddenAtFirst = 0, hiddenAfter = 0;
  EXPECT_EQ(hiddenAndDiffering(hiddenAtFirst), 0) << "pixels differ with the hidden pieces left out";
  EXPECT_GT(hiddenAtFirst, 20);

  // The nearer half carried far aside: what stood behind them shows at once.
  std::vector<float> distances;
  for (const glm::mat4& world : draw.worlds)
    distances.push_back(glm::distance(glm::vec3(world[3]), frame.camera.position));
  std::vector<float> sorted = distances;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  for (FrameDescription* f : {&culled, &everyPiece})
    for (std::size_t i = 0; i < distances.size(); ++i)
      if (distances[i] < sorted[sorted.size() / 2]) f->pieceSets[0].worlds[i][3].x += 200.f;
  EXPECT_EQ(hiddenAndDiffering(hiddenAfter), 0) << "pixels differ the frame the nearer pieces left";
  EXPECT_LT(hiddenAfter, hiddenAtFirst);
}

// Without shadows the pieces still go where each frame puts them.
TEST_F(ScreenshotTest, PieceSetsDrawWithoutShadows) {
  FrameDescription frame;
  demo::BuildDemoFrame(*content_, 0.5f, frame);
  frame.ui.Clear();
  frame.light.shadows = false;
  const Mesh box = MakeBox();
  std::vector<PieceDef> defs;
  PieceSetDraw draw;
  for (const DrawItem& item : frame.items)
    if (item.mesh == content_->box && item.material != content_->accentMaterial) {
      defs.push_back({&box, item.material});
      draw.worlds.push_back(item.world);
    }
  draw.set = renderer_->CreatePieceSet(defs);
  ASSERT_TRUE(draw.set);
  draw.visible.assign(defs.size(), 1);
  frame.pieceSets.push_back(draw);
  Capture(frame);
  const RenderStats first = renderer_->LastFrameStats();
  EXPECT_EQ(first.pieces + first.piecesHidden, static_cast<int>(defs.size()));
  for (glm::mat4& world : frame.pieceSets[0].worlds) world[3].x += 200.f;
  Capture(frame);
  EXPECT_EQ(renderer_->LastFrameStats().pieces, 0) << "moved out of view";
}

// The camera drags the shadow map's centre with it; the shadows themselves belong to the world and
// must not crawl along their edges as the map slides (a fraction of a texel each frame).
TEST_F(ScreenshotTest, ShadowsStayPutWhileTheShadowMapSlides) {
  FrameDescription frame;
  demo::BuildDemoFrame(*content_, 0.5f, frame);
  frame.ui.Clear();
  const Bitmap still = Capture(frame);
  for (glm::vec3 shift : {glm::vec3(0.37f, 0.f, 0.f), glm::vec3(0.f, 0.21f, -0.53f)}) {
    FrameDescription moved = frame;
    moved.light.shadowCenter += shift;
    const Bitmap slid = Capture(moved);
    ASSERT_EQ(slid.width, still.width);
    int changed = 0;
    for (int y = 0; y < still.height; ++y)
      for (int x = 0; x < still.width; ++x) {
        const glm::ivec4 d = glm::abs(glm::ivec4(still.At(x, y)) - glm::ivec4(slid.At(x, y)));
        changed += (d.r + d.g + d.b > 12) ? 1 : 0;
      }
    EXPECT_LT(changed, 50) << "pixels changed by sliding the map " << shift.x << "," << shift.y << ","
                           << shift.z;
  }
}

TEST_F(ScreenshotTest, UnlockBarIsFilledToItsAmount) {
  for (float amount : {0.4f, 0.75f}) {
    content_->options.fillAmount = amount;
    FrameDescription frame;
    demo::BuildDemoFrame(*content_, 0.5f, frame);
    const Bitmap image = Capture(frame);
    const int row = image.height - 1 - static_cast<int>((DemoLayout::barBottom + DemoLayout::barTop) / 2);
    const glm::ivec3 fillColor(56, 204, 92);  // the demo's bar green
    int filled = 0, first = -1;
    for (int x = 0; x < image.width; ++x) {
      const glm::ivec3 d = glm::abs(glm::ivec3(image.At(x, row)) - fillColor);
      if (d.r <= 12 && d.g <= 12 && d.b <= 12) {
        ++filled;
        if (first < 0) first = x;
      }
    }
    const float width = DemoLayout::barRight - DemoLayout::barLeft;
    EXPECT_NEAR(filled, amount * width, 3.f) << "amount " << amount;
    EXPECT_NEAR(first, DemoLayout::barLeft, 2.f);
  }
  content_->options.fillAmount = 0.4f;
}

TEST_F(ScreenshotTest, OutlineAppearsOnlyWhenSwitchedOn) {
  FrameDescription frame;
  demo::BuildDemoFrame(*content_, 0.5f, frame);
  frame.ui.Clear();
  const glm::u8vec4 rim = ToColor8(frame.items.back().outlineColor);
  ASSERT_TRUE(frame.items.back().outlined);
  const int withOutline = CountNear(Capture(frame), rim, 10);
  frame.items.back().outlined = false;
  const int without = CountNear(Capture(frame), rim, 10);
  EXPECT_GT(withOutline, 1000);
  EXPECT_LT(without, 50);
  EXPECT_EQ(renderer_->LastFrameStats().outlined, 0);
}

TEST_F(ScreenshotTest, WideOutputIsLetterboxed) {
  FrameDescription frame;
  demo::BuildDemoFrame(*content_, 0.5f, frame);
  frame.clearColor = {1.f, 0.f, 1.f, 1.f};
  auto image = renderer_->RenderToImage(frame, {800, 600});
  ASSERT_TRUE(image) << image.error();
  // 600 high shows the portrait screen 337 wide, centred: bars of about 231 pixels each side.
  EXPECT_EQ(image->At(20, 300), glm::u8vec4(255, 0, 255, 255));
  EXPECT_EQ(image->At(780, 300), glm::u8vec4(255, 0, 255, 255));
  EXPECT_NE(image->At(400, 300), glm::u8vec4(255, 0, 255, 255));
  EXPECT_NE(image->At(240, 300), glm::u8vec4(255, 0, 255, 255));
}

// Mouse and the first finger reach the engine as one pointer in logical pixels, y up: the 540x960
// window shows the 1080x1920 screen at half size.
TEST_F(ScreenshotTest, MouseAndFirstFingerBecomeLogicalPointerEvents) {
  ASSERT_EQ(window_->WindowSize(), glm::ivec2(540, 960)) << "the expectations assume the default window";
  std::vector<WindowEvent> drained;
  window_->PollEvents(drained);  // whatever the window system sent on opening

  auto mouse = [](Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y;
    } else {
      e.button.x = x, e.button.y = y, e.button.button = button;
    }
    SDL_PushEvent(&e);
  };
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id, e.tfinger.x = x, e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
  mouse(SDL_MOUSEMOTION, 270, 480);
  mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT);  // not the primary button: ignored
  mouse(SDL_MOUSEBUTTONUP, 54, 864);
  finger(SDL_FINGERDOWN, 1, 0.25f, 0.75f);
  finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f);  // a second finger while the first is down: ignored
  finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f);
  finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f);
  finger(SDL_FINGERUP, 1, 0.5f, 0.5f);

  std::vector<WindowEvent> events;
  window_->PollEvents(events);
  struct Expected {
    WindowEventType type;
    glm::vec2 position;
  } expected[] = {
      {WindowEventType::PointerDown, {0.f, 1920.f}},  {WindowEventType::PointerMove, {540.f, 960.f}},
      {WindowEventType::PointerUp, {108.f, 192.f}},   {WindowEventType::PointerDown, {270.f, 480.f}},
      {WindowEventType::PointerMove, {540.f, 960.f}}, {WindowEventType::PointerUp, {540.f, 960.f}},
  };
  std::vector<WindowEvent> pointer;
  for (const WindowEvent& e : events)
    if (e.type != WindowEventType::Resized) pointer.push_back(e);
  ASSERT_EQ(pointer.size(), std::size(expected));
  for (std::size_t i = 0; i < pointer.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pointer[i].type, expected[i].type);
    EXPECT_NEAR(pointer[i].position.x, expected[i].position.x, 0.01f);
    EXPECT_NEAR(pointer[i].position.y, expected[i].position.y, 0.01f);
  }
}

TEST(SdlInputMapTest, KeysMapToEngineNames) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {{' ', "space"},          {'l', "l"}, {'z', "z"}, {'7', "7"}, {27, "escape"}, {'\r', "return"},
               {0x40000000 | 58, "f1"}, {'~', ""}};
  for (const Case& c : cases) EXPECT_EQ(KeyNameFromSdlKeycode(c.code), c.name) << c.code;
}

}  // namespace
}  // namespace gf::engine
