#include "engine/ui/ui_graphic.h"

#include "engine/ui/ui_rect.h"

namespace gf::engine {

void UiGraphic::Reflect(TypeBuilder<UiGraphic>& t) {
  t.Field("color", &UiGraphic::color);
  t.Field("raycastTarget", &UiGraphic::raycastTarget);
  t.Field("tint", &UiGraphic::tint_, kHidden);
}

UiRect* UiGraphic::rect() const { return GetComponent<UiRect>(); }

void UiGraphic::OnCreate() {
  if (!GetComponent<UiRect>()) object().AddComponent<UiRect>();
}

}  // namespace gf::engine
