#pragma once
// Input from a script file, for headless runs and tests: one event per line, `FRAME VERB ARGS`;
// `#` starts a comment; blank lines are skipped. FRAME counts from 0 (the first frame run); the
// events of a frame run in file order at the start of that frame, before the game reads input.
// Lines need not be sorted by frame. The pointer stays where it was last put.
//
// A time-scale event changes the scale from the next frame's time on (this frame's time is already
// measured when input is read).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/script_verbs.h"

namespace gf::engine {

class ScriptedInput : public EngineSystem {
 public:
  // The last frame a script may name: the same bound as --frames.
  static constexpr int64_t kMaxScriptFrame = kMaxRunFrames;

  struct Event {
    int64_t frame;
    int line;  // 1-based, for messages
    std::string verb;
    ScriptAction action;
  };

  // nullptr on failure, with `error` "<file>:<line>: <what is wrong>".
  static std::unique_ptr<ScriptedInput> Load(const std::string& filePath, const ScriptVerbs& verbs,
                                             std::string& error);
  static std::unique_ptr<ScriptedInput> Parse(std::string_view text, const std::string& fileName,
                                              const ScriptVerbs& verbs, std::string& error);

  void OnBeginFrame(Engine& engine) override;
  const std::vector<Event>& events() const { return events_; }
  size_t eventsRun() const { return next_; }

 private:
  std::vector<Event> events_;  // sorted by frame, file order within a frame
  size_t next_ = 0;
};

}  // namespace gf::engine
