/*
 * Registers the concrete UI components; the bases UiGraphic and Label are reached through the
 * derived types' Reflect instead.
 */
#include "engine/ui/register_ui_types.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"

namespace gf::engine {

void RegisterUiTypes() {
  Register<Canvas>();
  Register<UiRect>();
  Register<Image>();
  Register<Text>();
  Register<PlainText>();
  Register<Button>();
}

}  // namespace gf::engine
