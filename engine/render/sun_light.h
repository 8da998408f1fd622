#pragma once
// The scene's sun: light travels along its object's forward (+z). The presenter uses the first
// active, enabled one; without one the frame keeps the renderer's default sun.
#include "engine/core/color.h"
#include "engine/core/component.h"

namespace gf::engine {

class SunLight : public Component {
  GF_COMPONENT(SunLight)
 public:
  Color color{1.f, 0.95f, 0.85f, 1.f};
  float intensity = 1.f;
  bool shadows = true;

 protected:  // live ones are listed (LiveComponents<SunLight>) for the presenter
  void OnActivate() override;
  void OnDeactivate() override;
};

}  // namespace gf::engine
