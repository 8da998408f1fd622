#pragma once
// Text on the UI. `Text` is the rich label: <b>…</b> and <color=#rrggbb>/<color=name>…</color>
// tags style parts of it. `PlainText` shows its text exactly as written, tags included.
#include <cstdint>
#include <string>

#include "engine/core/enum_range.h"
#include "engine/ui/ui_graphic.h"

namespace gf::engine {

enum class TextAlignment : int32_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
GF_ENUM_RANGE(TextAlignment, UpperLeft, LowerRight)

class Label : public UiGraphic {
  GF_COMPONENT(Label)
 public:
  std::string text;
  float fontSize = 48.f;  // em height in logical pixels
  bool bold = false;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool wrap = false;  // wrap at spaces to the rectangle's width
  // A rim round every letter, so a label reads over any background; none while the width is 0.
  Color outlineColor{0.f, 0.f, 0.f, 1.f};
  float outlineWidth = 0.f;  // logical pixels

  const std::string& GetText() const { return text; }
  void SetText(std::string t) { text = std::move(t); }
  virtual bool richText() const = 0;
};

class Text : public Label {
  GF_COMPONENT(Text)
 public:
  bool richText() const override { return true; }
};

class PlainText : public Label {
  GF_COMPONENT(PlainText)
 public:
  bool richText() const override { return false; }
};

}  // namespace gf::engine
