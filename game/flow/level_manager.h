#pragma once
// The level's life: announces its start, turns a won or lost level into the state events and keeps
// the level-end flag.
#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace gf::game {

class LevelManager : public engine::Component {
  GF_COMPONENT(LevelManager)
 public:
  static engine::Ref<LevelManager> instance;

  bool isLevelEnd = false;  // once true, stays true for the scene's life
  // The player's end-of-level motion: base height range (x lower, y upper) and speeds.
  glm::vec2 endLevelMinMaxHeight{0.f, 0.f};
  float endLevelRotationSpeed = 0.f;
  float endLevelUpDownSpeed = 0.f;

  void LevelCompleted();
  void LevelFailed();

 protected:
  void OnCreate() override;
  // Runs after every component of the scene was created and enabled, so all subscribers hear it.
  void OnStart() override;
};

}  // namespace gf::game
