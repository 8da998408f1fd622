#pragma once
// --record FILE: writes the session as an input script that plays it back (--input FILE): a
// header with the seed, the first scene, the frame time and the stored settings the run began
// with, then each frame's pointer and keys as the game saw them, each frame's real time where it
// differs from the header's, and the frame the session ended before.
//
// It reads the engine's input after every source has fed it (the window, a script, the bot), so
// it is added after the sources and records exactly what the game reads: presses, releases,
// where the pointer was, keys. The file is flushed every frame; a run that stops without
// closing it lacks only its `end` line.
#include <cstdint>
#include <cstdio>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace gf::engine {

struct InputRecorderDef {
  std::string path;
  uint32_t seed = 1;
  std::string scene;      // as given on the command line ("3", a file); empty: scene 0
  float dt = 1.f / 60.f;  // the header's frame time; frames that differ get their own line
  std::vector<std::pair<std::string, int32_t>> settings;  // stored when the run began
};

class InputRecorder : public EngineSystem {
 public:
  // nullptr with one line in `error` when the file cannot be written.
  static std::unique_ptr<InputRecorder> Open(const InputRecorderDef& def, std::string& error);
  ~InputRecorder() override;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  void OnBeginFrame(Engine& engine) override;

 private:
  InputRecorder(std::FILE* file, float dt) : file_(file), dt_(dt) {}

  std::FILE* file_;
  float dt_;
  double lastRealElapsed_ = 0.0;
  glm::vec2 lastPosition_{0.f};
  bool held_ = false;
  int64_t framesBegun_ = 0;
};

}  // namespace gf::engine
