/*
 * Turns a track's keys into a value at a given time: both samplers ask one search for the two
 * neighbouring keys and the fraction between them, then blend. Nothing is stored between calls, so
 * times may be asked for in any order.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace gf::engine {

const char* ClipPropertyName(ClipProperty property) {
  switch (property) {
    case ClipProperty::LocalPosition:
      return "localPosition";
    case ClipProperty::LocalRotation:
      return "localRotation";
    case ClipProperty::LocalScale:
      return "localScale";
  }
  return "unknown";
}

namespace {

// The pair of keys around `seconds` and how far between them it lies; both the same key when
// `seconds` is outside the keys' range.
struct KeySpan {
  const ClipKey* from;
  const ClipKey* to;
  float t;
};

// Needs at least one key. The two early returns leave only times strictly inside the range, so
// `next` is neither the first key nor the end, and strictly increasing times keep the divisor
// above zero. With keys at 1 s and 3 s, 1.5 s gives t = 0.25.
KeySpan FindSpan(const std::vector<ClipKey>& keys, float seconds) {
  if (seconds <= keys.front().time) return {&keys.front(), &keys.front(), 0.f};
  if (seconds >= keys.back().time) return {&keys.back(), &keys.back(), 0.f};
  auto next = std::upper_bound(keys.begin(), keys.end(), seconds,
                               [](float s, const ClipKey& k) { return s < k.time; });
  const ClipKey& b = *next;
  const ClipKey& a = *(next - 1);
  return {&a, &b, (seconds - a.time) / (b.time - a.time)};
}

}  // namespace

glm::vec3 ClipTrack::SampleVector(float seconds) const {
  const KeySpan s = FindSpan(keys, seconds);
  return s.from->value + (s.to->value - s.from->value) * s.t;
}

glm::quat ClipTrack::SampleRotation(float seconds) const {
  const KeySpan s = FindSpan(keys, seconds);
  if (s.from == s.to) return s.from->rotation;
  return glm::normalize(glm::slerp(s.from->rotation, s.to->rotation, s.t));
}

}  // namespace gf::engine
