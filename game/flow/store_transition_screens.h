#pragma once
// What the way into the store scene needs from the game screens: the unlock panel's closing
// routine and the curtains. The UI module provides one through Engine::services(); without one the
// store scene loads with no screen motion.
#include "engine/core/routine.h"

namespace gf::game {

class StoreTransitionScreens {
 public:
  virtual ~StoreTransitionScreens() = default;
  // The unlock panel's closing routine; the scene system runs it as its own.
  virtual engine::Routine DisableUnlockItemParent() = 0;
  // Slides the two curtains shut.
  virtual void CloseCurtains() = 0;
};

}  // namespace gf::game
