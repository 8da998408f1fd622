/*
 * Lists the fields that labels share; the two concrete labels add none and differ only in
 * richText().
 */
#include "engine/ui/label.h"

namespace gf::engine {

void Label::Reflect(TypeBuilder<Label>& t) {
  t.Base<UiGraphic>();
  t.Field("text", &Label::text);
  t.Field("fontSize", &Label::fontSize);
  t.Field("bold", &Label::bold);
  t.Field("alignment", &Label::alignment);
  t.Field("wrap", &Label::wrap);
  t.Field("outlineColor", &Label::outlineColor);
  t.Field("outlineWidth", &Label::outlineWidth);
}

void Text::Reflect(TypeBuilder<Text>& t) {
  // Label's own Reflect pulls in UiGraphic's fields in turn.
  t.Base<Label>();
}
void PlainText::Reflect(TypeBuilder<PlainText>& t) {
  t.Base<Label>();
}

}  // namespace gf::engine
