#pragma once
// A test component that records what reached the input interface, so a headless run's dump shows it.
#include "engine/core/component.h"

namespace gf::engine::testing {

class InputProbe : public Component {
  GF_COMPONENT(InputProbe)
 public:
  int32_t downs = 0, ups = 0, heldFrames = 0, spaceKeys = 0;
  glm::vec2 lastPointer{0.f};
  glm::vec2 downAt{0.f};
  float motionX = 0.f;  // sum of "Mouse X" over the run
  float lastTimeScale = 1.f;

 protected:
  void OnFrame() override;
};

}  // namespace gf::engine::testing
