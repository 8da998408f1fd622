#pragma once
// The loading scene's progress display: mirrors the scene system's loadingProgress into a filled
// bar and a "LOADING n%" label every frame.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace gf::engine {
class Image;
class Text;
}  // namespace gf::engine

namespace gf::game {

class LoadingProgressBar : public engine::Component {
  GF_COMPONENT(LoadingProgressBar)
 public:
  // The bar's fill; it is made a left-to-right fill at creation, whatever its data says.
  engine::Ref<engine::Image> fill;
  engine::Ref<engine::Text> label;  // optional

  // Shows `progress` (clamped to 0..1) on the bar and the label.
  void Show(float progress);

 protected:
  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace gf::game
