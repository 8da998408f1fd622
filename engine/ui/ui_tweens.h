#pragma once
// Tweens of UI layout: panels that drop in and curtains that slide move their anchored Y.
// The tween dies with the element's component.
#include "engine/tween/tween_system.h"

namespace gf::engine {

class UiRect;

TweenBuilder TweenAnchoredY(TweenSystem& tweens, UiRect& rect, float toY, float seconds);
TweenBuilder TweenAnchoredX(TweenSystem& tweens, UiRect& rect, float toX, float seconds);

}  // namespace gf::engine
