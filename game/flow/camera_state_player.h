#pragma once
// How the camera director plays a state of the animation controller on its object. The animation
// module provides the look-up through Engine::services(); the virtual-camera system follows the
// state played.
#include <functional>
#include <string_view>

namespace gf::engine {
class SceneObject;
}

namespace gf::game {

using PlayStateFn = std::function<void(std::string_view stateName)>;

class CameraStatePlayerLookup {
 public:
  virtual ~CameraStatePlayerLookup() = default;
  // The animation controller on `object`, as a function that plays a state by name; empty when the
  // object has none.
  virtual PlayStateFn FindOn(engine::SceneObject& object) const = 0;
};

}  // namespace gf::game
