// Tweens of any float or integer through a getter and a setter.
#include <cassert>
#include <cmath>
#include <memory>

#include "engine/tween/tween_system.h"

namespace gf::engine {

TweenBuilder TweenSystem::FloatTo(TweenTarget owner, std::function<float()> get,
                                  std::function<void(float)> set, float to, float seconds) {
  assert(get && set && "a float tween needs both a getter and a setter");
  return Make(
      std::move(owner), glm::vec4(to, 0.f, 0.f, 0.f), [get = std::move(get)](Span& s) { s.from.x = get(); },
      [set = std::move(set)](const Span& s, float f) { set(s.from.x + (s.to.x - s.from.x) * f); }, seconds);
}

TweenBuilder TweenSystem::IntTo(TweenTarget owner, std::function<int32_t()> get,
                                std::function<void(int32_t)> set, int32_t to, float seconds) {
  assert(get && set && "an integer tween needs both a getter and a setter");
  // The start is kept as an integer of its own: a float of the span would round large counts.
  auto from = std::make_shared<int32_t>(0);
  return Make(
      std::move(owner), glm::vec4(0.f), [get = std::move(get), from](Span&) { *from = get(); },
      [set = std::move(set), from, to](const Span&, float f) {
        const double value = *from + (static_cast<double>(to) - *from) * f;
        set(static_cast<int32_t>(std::lround(value)));
      },
      seconds);
}

}  // namespace gf::engine
