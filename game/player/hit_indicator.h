#pragma once
// The hit indicator: how opaque the on-screen hit images are for a given health, and the seam the
// game screens implement to show it.
namespace gf::game {

// f = 1 - health / total; f below 0.8 shows as f, anything from 0.8 up as fully opaque.
// total must be above 0 (a designer value).
float HitIndicatorAlpha(float currentHealth, float totalHealth);

// Implemented by the screens' component (it gives both hit images the opacity). The player finds
// it in its scene when it needs it; a scene without one simply shows nothing.
class HitIndicatorDisplay {
 public:
  virtual ~HitIndicatorDisplay() = default;
  virtual void UpdateHitImageAlpha(float alphaValue) = 0;
};

}  // namespace gf::game
