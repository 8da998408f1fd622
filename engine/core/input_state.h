#pragma once
// What the player's pointer and keys did this frame. Input sources (the window, a script) feed it
// before each frame; game code only reads it. Positions are logical screen pixels, y up.
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace gf::engine {

class InputState {
 public:
  // Called by the engine at the start of each frame, before the sources feed it.
  void BeginFrame();

  // Feeding.
  void PointerDown(glm::vec2 position);
  void PointerMove(glm::vec2 position);
  void PointerUp();
  void KeyDown(std::string_view key);

  // Reading.
  bool PrimaryWentDown() const { return down_; }  // went down this frame
  bool PrimaryHeld() const { return held_; }      // is down (from the press frame to the release)
  bool PrimaryWentUp() const { return up_; }      // went up this frame
  glm::vec2 pointerPosition() const { return position_; }
  // "Mouse X" / "Mouse Y": pointer motion this frame in logical pixels; 0 for any other name.
  float Axis(std::string_view name) const;
  // Keys by lower-case name: "space", "l", "escape", ...
  bool KeyWentDown(std::string_view key) const;
  // The keys that went down this frame, in the order they came (a recording writes them).
  const std::vector<std::string>& keysDown() const { return keysDown_; }

 private:
  glm::vec2 position_{0.f};
  glm::vec2 frameStart_{0.f};
  bool down_ = false, held_ = false, up_ = false;
  std::vector<std::string> keysDown_;
};

}  // namespace gf::engine
