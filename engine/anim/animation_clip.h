#pragma once
// A keyframed clip: tracks of local transform values on the animated object and its children,
// and events that call a method by name at given times. Clips are assets (kind "clip", JSON files
// under assets/clips/, see docs/clip-format.md); many animators share one loaded clip.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/core/enum_range.h"

namespace gf::engine {

enum class ClipProperty : int32_t {
  LocalPosition = 0,
  LocalRotation = 1,  // keys written as Euler degrees, played as quaternions
  LocalScale = 2,
};
GF_ENUM_RANGE(ClipProperty, LocalPosition, LocalScale)

const char* ClipPropertyName(ClipProperty property);

struct ClipKey {
  float time = 0.f;  // seconds from the clip's start
  glm::vec3 value{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};  // `value` as a rotation; used by rotation tracks
};

struct ClipTrack {
  std::string path;  // child path from the animated object: "" is the object itself, "Arm/Hand"
  ClipProperty property = ClipProperty::LocalPosition;
  std::vector<ClipKey> keys;  // at least one, times strictly increasing

  // Before the first key the first value holds, after the last the last; linear in between.
  glm::vec3 SampleVector(float seconds) const;
  // Slerp between the neighbouring keys' rotations (the shorter way round).
  glm::quat SampleRotation(float seconds) const;
};

struct ClipEvent {
  float time = 0.f;    // seconds, within [0, length]
  std::string method;  // a reflected method of a component on the animated object
};

struct AnimationClip {
  static constexpr const char* kAssetKind = "clip";

  std::string source;  // the asset path it was loaded from, for messages
  float length = 1.f;  // seconds, > 0
  bool loop = false;
  std::vector<ClipTrack> tracks;  // at most one per (path, property)
  std::vector<ClipEvent> events;  // in time order
};

}  // namespace gf::engine
