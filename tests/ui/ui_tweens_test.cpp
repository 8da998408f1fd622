// A panel dropping in by its anchored Y, through the real tween system.
#include "engine/ui/ui_tweens.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "tests/core/test_support.h"

namespace gf::engine {
namespace {

TEST(UiTweens, AnchoredYMovesTheScreenRectAndDiesWithTheElement) {
  testing::LiveScene s;
  TweenSystem* tweens = s.engine.AddSystem(std::make_unique<TweenSystem>());
  SceneObject* canvas = s.scene->CreateObject("Canvas");
  canvas->Attach<Canvas>();
  SceneObject* panel = s.scene->CreateObject("WinPanel", canvas);
  UiRect* rect = panel->Attach<UiRect>();
  rect->SetAnchoredY(2000.f);  // authored off screen
  TweenAnchoredY(*tweens, *rect, 0.f, 1.f).Easing(Ease::Linear);
  s.Frames(30);
  EXPECT_NEAR(rect->anchoredY(), 1000.f, 1.f);
  EXPECT_NEAR(rect->ComputeScreenRect().Center().y, 960.f + 1000.f, 1.f);
  s.Frames(31);
  EXPECT_FLOAT_EQ(rect->anchoredY(), 0.f);

  TweenAnchoredY(*tweens, *rect, 500.f, 1.f);
  s.Frames(10);
  s.scene->Destroy(*panel);
  s.Frames(10);  // no call into the destroyed element (the sanitizer would say)
  EXPECT_EQ(tweens->playingCount(), 0u);
}

}  // namespace
}  // namespace gf::engine
