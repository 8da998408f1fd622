// Rect layout: anchors, pivots, stretch, scale, nesting.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "tests/core/test_support.h"

namespace gf::engine {
namespace {

// One element inside the panel and the corners it should get. The anchored span of the parent plus
// size gives the unscaled size, and scaling then happens about the pivot. The margins case has 400
// - 20 by 200 - 40, so 380 x 160 round (540, 960), which gives (350, 880)-(730, 1040).
struct LayoutCase {
  const char* name;
  // Anchors are fractions of the parent's rect, counted from its bottom left, and the pivot is a
  // fraction of the element's own rect. anchoredPosition moves the pivot away from its anchor
  // point in pixels.
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, size;
  // Zero is a valid scale: both corners then meet at the pivot, as at (570, 960) for a pivot moved
  // 30 right of the centre.
  glm::vec2 scale;
  glm::vec2 expectMin, expectMax;
};

// Parent: a 400x200 panel centred on the 1080x1920 canvas, i.e. (340,860)-(740,1060).
const LayoutCase kCases[] = {
    {"centred fixed size",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {100, 50},
     {1, 1},
     {490, 935},
     {590, 985}},
    {"bottom-left anchor, pivot at corner",
     {0, 0},
     {0, 0},
     {0, 0},
     {10, 20},
     {100, 50},
     {1, 1},
     {350, 880},
     {450, 930}},
    {"top-right anchor, pivot at corner",
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -20},
     {100, 50},
     {1, 1},
     {630, 990},
     {730, 1040}},
    {"full stretch with margins",
     {0, 0},
     {1, 1},
     {.5f, .5f},
     {0, 0},
     {-20, -40},
     {1, 1},
     {350, 880},
     {730, 1040}},
    {"horizontal stretch along the top",
     {0, 1},
     {1, 1},
     {.5f, 1},
     {0, 0},
     {0, 60},
     {1, 1},
     {340, 1000},
     {740, 1060}},
    {"scaled about its pivot",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {100, 50},
     {2, 2},
     {440, 910},
     {640, 1010}},
    {"scaled about a corner pivot",
     {0, 0},
     {0, 0},
     {0, 0},
     {0, 0},
     {100, 50},
     {.5f, .5f},
     {340, 860},
     {390, 885}},
    {"zero scale collapses to the pivot",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {30, 0},
     {100, 50},
     {0, 0},
     {570, 960},
     {570, 960}},
};

TEST(UiLayout, AnchorsPivotsAndScaleInsideAParentRect) {
  for (const LayoutCase& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::LiveScene s;
    SceneObject* canvasObject = s.scene->CreateObject("Canvas");
    canvasObject->Attach<Canvas>();
    SceneObject* panel = s.scene->CreateObject("Panel", canvasObject);
    // Just the size is set, so the expected corners also depend on UiRect's default anchors and
    // pivot centring the panel.
    panel->Attach<UiRect>()->size = {400, 200};
    SceneObject* child = s.scene->CreateObject("Child", panel);
    auto* r = child->Attach<UiRect>();
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    r->anchoredPosition = c.anchoredPosition;
    r->size = c.size;
    child->transform().SetLocalScale({c.scale.x, c.scale.y, 1.f});

    ScreenRect got = r->ComputeScreenRect();
    EXPECT_NEAR(got.min.x, c.expectMin.x, 1e-3f);
    EXPECT_NEAR(got.min.y, c.expectMin.y, 1e-3f);
    EXPECT_NEAR(got.max.x, c.expectMax.x, 1e-3f);
    EXPECT_NEAR(got.max.y, c.expectMax.y, 1e-3f);
  }
}

// The 200 x 200 panel sits in the canvas's bottom-left corner and shows as 100 x 100 at half
// scale. The child stretches over the panel through a group that has no rect, so it must come out
// as 0 to 100 as well.
TEST(UiLayout, ParentScaleCarriesToChildrenAndPlainObjectsAreTransparent) {
  testing::LiveScene s;
  SceneObject* canvasObject = s.scene->CreateObject("Canvas");
  canvasObject->Attach<Canvas>();
  SceneObject* panel = s.scene->CreateObject("Panel", canvasObject);
  auto* panelRect = panel->Attach<UiRect>();
  panelRect->anchorMin = panelRect->anchorMax = {0, 0};
  panelRect->pivot = {0, 0};
  panelRect->size = {200, 200};
  panel->transform().SetLocalScale({0.5f, 0.5f, 1.f});         // a button popping in from half size
  SceneObject* group = s.scene->CreateObject("Group", panel);  // no UiRect: lays out nothing itself
  SceneObject* child = s.scene->CreateObject("Child", group);
  auto* r = child->Attach<UiRect>();
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->size = {0, 0};
  ScreenRect got = r->ComputeScreenRect();
  EXPECT_FLOAT_EQ(got.min.x, 0.f);
  EXPECT_FLOAT_EQ(got.max.x, 100.f);
  EXPECT_FLOAT_EQ(got.max.y, 100.f);
}

TEST(UiLayout, CanvasFollowsTheEngineScreenSize) {
  testing::LiveScene s;
  s.engine.SetScreenSize({720, 1280});
  SceneObject* canvasObject = s.scene->CreateObject("Canvas");
  canvasObject->Attach<Canvas>();
  SceneObject* top = s.scene->CreateObject("TopCurtain", canvasObject);
  auto* r = top->Attach<UiRect>();
  r->anchorMin = {0, 1};
  r->anchorMax = {1, 1};
  r->pivot = {0.5f, 0};
  r->size = {0, 960};
  // The pivot is the bottom edge and is anchored to the screen's top, so it lands at 1280 - 960 =
  // 320, and the height of 960 brings the top back to 1280. The width of 720 comes from the
  // anchors alone.
  r->SetAnchoredY(-960.f);  // closed: covering the upper half
  ScreenRect got = r->ComputeScreenRect();
  EXPECT_FLOAT_EQ(got.min.y, 320.f);
  EXPECT_FLOAT_EQ(got.max.y, 1280.f);
  EXPECT_FLOAT_EQ(got.max.x, 720.f);
}

}  // namespace
}  // namespace gf::engine
