#pragma once
// A picture on the UI: a sprite (or a plain colour when none is set) tinted by the colour.
// A filled image shows only `fillAmount` (0..1) of itself, cut horizontally, vertically or as a
// clockwise/anticlockwise sweep round its centre, starting at `fillOrigin`.
#include <cstdint>

#include "engine/core/asset_ref.h"
#include "engine/core/enum_range.h"
#include "engine/render/ui_fill.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_graphic.h"

namespace gf::engine {

enum class ImageType : int32_t { Simple, Filled };
GF_ENUM_RANGE(ImageType, Simple, Filled)

class Image : public UiGraphic {
  GF_COMPONENT(Image)
 public:
  AssetRef<Sprite> sprite;
  ImageType imageType = ImageType::Simple;  // "type" names the component in scene files
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;
  float fillAmount = 1.f;
  // Draws the sprite at its own aspect ratio, centred in the rectangle.
  bool preserveAspect = false;

  void SetSprite(AssetRef<Sprite> s) { sprite = std::move(s); }
  // Clamped to 0..1.
  void SetFillAmount(float amount);
  float GetFillAmount() const { return fillAmount; }
  // Sizes the rectangle to the sprite's pixel size (does nothing without a sprite).
  void FitToSprite();
};

}  // namespace gf::engine
