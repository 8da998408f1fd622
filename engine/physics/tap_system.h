#pragma once
// Taps on colliders: on the frame the primary button goes down, the ray through the pointer picks
// the first solid collider (triggers are passed through, every layer counts) and every component
// of that collider's object receives OnTap.
//
// The ray comes from whoever owns the main camera (SetScreenRay); until one is set, presses tap
// nothing. Taps are delivered after the frame's routines, so OnTap runs after OnFrame of the press
// frame whatever order the input sources were added in.
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/engine.h"

namespace gf::engine {

class TapSystem : public EngineSystem {
 public:
  // Fills a world ray (origin, direction) through a screen point in logical pixels, y up; false
  // when there is none (no camera).
  using ScreenRay = std::function<bool(glm::vec2 screen, glm::vec3& origin, glm::vec3& direction)>;

  static TapSystem* Of(Engine& engine) { return engine.GetSystem<TapSystem>(); }

  void SetScreenRay(ScreenRay screenRay) { screenRay_ = std::move(screenRay); }
  // How far a tap reaches, in world units.
  void SetMaxDistance(float distance) { maxDistance_ = distance; }

  void OnAfterRoutines(Engine& engine, float dt) override;

 private:
  ScreenRay screenRay_;
  float maxDistance_ = 1000.f;
  bool warnedNoRay_ = false;
  std::vector<Ref<Component>> receivers_;  // the tapped object's components, taken at the press
};

}  // namespace gf::engine
