#pragma once
// The hit indicator: how opaque the on-screen hit images are for a given health. The screens show
// it through HitIndicatorDisplay.
#include "game/shared/hit_indicator_display.h"

namespace gf::game {

// f = 1 - health / total; f below 0.8 shows as f, anything from 0.8 up as fully opaque.
// total must be above 0 (a designer value).
float HitIndicatorAlpha(float currentHealth, float totalHealth);

}  // namespace gf::game
