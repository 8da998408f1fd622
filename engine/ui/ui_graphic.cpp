/*
 * Holds the reflected state of drawable UI components and ties each to the UiRect on its object.
 */
#include "engine/ui/ui_graphic.h"

#include "engine/ui/ui_rect.h"

namespace gf::engine {

void UiGraphic::Reflect(TypeBuilder<UiGraphic>& t) {
  t.Field("color", &UiGraphic::color);
  t.Field("receivesPointer", &UiGraphic::receivesPointer);
  t.Field("tint", &UiGraphic::tint_, kHidden);
}

UiRect* UiGraphic::rect() const {
  return Find<UiRect>();
}

void UiGraphic::OnCreate() {
  // An existing rect is kept with its layout, so only a missing one is attached.
  if (!Find<UiRect>()) object().Attach<UiRect>();
}

}  // namespace gf::engine
