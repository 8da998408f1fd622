#include "game/flow/loading_progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/flow/scene_system.h"

namespace gf::game {

void LoadingProgressBar::Reflect(engine::TypeBuilder<LoadingProgressBar>& t) {
  t.Field("fill", &LoadingProgressBar::fill);
  t.Field("label", &LoadingProgressBar::label);
}

void LoadingProgressBar::OnCreate() {
  // An image's "type" cannot be written in a scene file (the key names the component), so the
  // bar sets its own fill kind.
  if (engine::Image* image = fill.get()) {
    image->imageType = engine::ImageType::Filled;
    image->fillMethod = engine::FillMethod::Horizontal;
    image->fillOrigin = engine::FillOrigin::Left;
  }
  Show(0.f);
}

void LoadingProgressBar::OnFrame() {
  if (const SceneSystem* sceneSystem = SceneSystem::instance.get()) Show(sceneSystem->loadingProgress);
}

void LoadingProgressBar::Show(float progress) {
  const float p = std::clamp(std::isfinite(progress) ? progress : 0.f, 0.f, 1.f);
  if (engine::Image* image = fill.get()) image->SetFillAmount(p);
  if (engine::Text* text = label.get())
    text->SetText("LOADING " + std::to_string(static_cast<int>(std::floor(p * 100.f))) + "%");
}

}  // namespace gf::game
