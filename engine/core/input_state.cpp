/*
 * Turns pointer and key events into per-frame state. BeginFrame clears the press and release flags
 * and the key list and marks where the pointer stands, so it must run before the frame's events
 * are fed; held state carries over.
 */
#include "engine/core/input_state.h"

#include <algorithm>

namespace gf::engine {

void InputState::BeginFrame() {
  down_ = up_ = false;
  keysDown_.clear();
  frameStart_ = position_;
}

void InputState::PointerDown(glm::vec2 p) {
  position_ = p;
  down_ = true;
  held_ = true;
}

void InputState::PointerMove(glm::vec2 p) {
  position_ = p;
}

void InputState::PointerUp() {
  // A release with no press before it reports nothing.
  if (!held_) return;
  held_ = false;
  up_ = true;
}

void InputState::KeyDown(std::string_view key) {
  keysDown_.emplace_back(key);
}

float InputState::Axis(std::string_view name) const {
  if (name == "Mouse X") return position_.x - frameStart_.x;
  if (name == "Mouse Y") return position_.y - frameStart_.y;
  return 0.f;
}

bool InputState::KeyWentDown(std::string_view key) const {
  return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

}  // namespace gf::engine
