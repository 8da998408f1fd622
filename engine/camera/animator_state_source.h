#pragma once
// What a state-driven camera needs from an animation controller: the name of the state it plays.
#include <string>

namespace gf::engine {

class AnimatorStateSource {
 public:
  virtual ~AnimatorStateSource() = default;
  // Empty when no state plays.
  virtual std::string currentStateName() const = 0;
};

}  // namespace gf::engine
