#pragma once
// Base of everything the UI draws (images and labels): a colour with alpha, and whether presses
// see it. A graphic needs a UiRect on its object; one is added when the graphic is created.
#include "engine/core/color.h"
#include "engine/core/component.h"

namespace gf::engine {

class UiRect;

class UiGraphic : public Component {
  GF_COMPONENT(UiGraphic)
 public:
  Color color;
  bool receivesPointer = true;

  const Color& GetColor() const { return color; }
  void SetColor(const Color& c) { color = c; }
  void SetAlpha(float alpha) { color.a = alpha; }

  // A multiplier over `color` that a button sets for its pressed and disabled looks. Kept apart
  // from `color` so game code reading the colour sees what the designer set.
  const Color& tint() const { return tint_; }
  void SetTint(const Color& t) { tint_ = t; }
  Color DrawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
  }

  UiRect* rect() const;

 protected:
  void OnCreate() override;

 private:
  Color tint_;
};

}  // namespace gf::engine
