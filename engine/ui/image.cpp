/*
 * Exposes an image's settings to reflection and holds the two setters that do more than store a
 * value.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/ui/ui_rect.h"

namespace gf::engine {

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Base<UiGraphic>();
  t.Field("sprite", &Image::sprite);
  t.Field("imageType", &Image::imageType);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("preserveAspect", &Image::preserveAspect);
}

void Image::SetFillAmount(float amount) {
  fillAmount = std::clamp(amount, 0.f, 1.f);
}

void Image::FitToSprite() {
  if (!sprite) return;
  UiRect* r = rect();
  if (!r) r = object().Attach<UiRect>();
  // Stretching anchors would make the size relative; native size means a fixed size.
  r->anchorMax = r->anchorMin;
  // With both anchors equal the stretched part is zero, so `size` is the whole size: a 64x32
  // sprite gives a 64x32 rectangle, before any scale.
  r->size = {float(sprite->width), float(sprite->height)};
}

}  // namespace gf::engine
