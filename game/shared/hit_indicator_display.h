#pragma once
// The hit indicator's display: implemented by the screens' component (it gives both hit images the
// opacity), found by the player in its scene when its health changes; a scene without one shows
// nothing. Header only, below both the player and the screens.
namespace gf::game {

class HitIndicatorDisplay {
 public:
  virtual ~HitIndicatorDisplay() = default;
  virtual void UpdateHitImageAlpha(float alphaValue) = 0;
};

}  // namespace gf::game
