#include "engine/ui/ui_tweens.h"

#include "engine/ui/ui_rect.h"

namespace gf::engine {

TweenBuilder TweenAnchoredY(TweenSystem& tweens, UiRect& rect, float toY, float seconds) {
  UiRect* r = &rect;  // safe: the tween is dropped when the component is destroyed
  return tweens.FloatTo(
      rect, [r] { return r->anchoredY(); }, [r](float y) { r->SetAnchoredY(y); }, toY, seconds);
}

TweenBuilder TweenAnchoredX(TweenSystem& tweens, UiRect& rect, float toX, float seconds) {
  UiRect* r = &rect;
  return tweens.FloatTo(
      rect, [r] { return r->anchoredX(); }, [r](float x) { r->SetAnchoredX(x); }, toX, seconds);
}

}  // namespace gf::engine
