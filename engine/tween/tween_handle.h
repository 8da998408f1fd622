#pragma once
// A handle to one tween. Safe to keep after the tween has ended: the system then reports it as
// not playing and ignores it.
#include <cstdint>

namespace gf::engine {

struct TweenHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no tween

  bool isSet() const { return generation != 0; }
  bool operator==(const TweenHandle&) const = default;
};

}  // namespace gf::engine
