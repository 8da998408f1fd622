#pragma once
// Input from a script file, for headless runs and tests: one event per line, `FRAME VERB ARGS`;
// `#` starts a comment; blank lines are skipped. FRAME counts from 0 (the first frame run); the
// events of a frame run in file order at the start of that frame, before the game reads input.
// Lines need not be sorted by frame. The pointer stays where it was last put.
//
// A time-scale event changes the scale from the next frame's time on (this frame's time is already
// measured when input is read).
//
// A recording (--record) is a script with a header and two frame verbs of the frame loop's own:
// header lines carry no frame number (`replay 1`, `seed S`, `scene X`, `dt SECONDS`, `setting KEY
// VALUE`), `FRAME dt SECONDS` is the real time that frame took, and `FRAME end` stops the run
// before that frame.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/script_verbs.h"

namespace gf::engine {

// What a script says about the run as a whole (all unset in a hand-written script).
struct ScriptHeader {
  bool recording = false;  // `replay 1`: a recorded session, played on the settings it started with
  std::optional<uint32_t> seed;
  std::optional<std::string> scene;
  std::optional<float> dt;
  std::vector<std::pair<std::string, int32_t>> settings;  // in file order, each key once
};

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

  // Only the header, read before the engine's services are set up (it chooses the settings).
  static bool ReadHeader(const std::string& filePath, ScriptHeader& header, std::string& error);

  void OnBeginFrame(Engine& engine) override;
  const std::vector<Event>& events() const { return events_; }
  size_t eventsRun() const { return next_; }

  const ScriptHeader& header() const { return header_; }
  // The real seconds of `frame`: its own `dt` line, else the header's, else `fallback`.
  float FrameTime(int64_t frame, float fallback) const;
  bool hasFrameTimes() const { return header_.dt.has_value() || !frameTimes_.empty(); }
  // The frame the run stops before (`FRAME end`), or -1.
  int64_t endFrame() const { return endFrame_; }

 private:
  std::vector<Event> events_;  // sorted by frame, file order within a frame
  size_t next_ = 0;
  ScriptHeader header_;
  std::map<int64_t, float> frameTimes_;
  int64_t endFrame_ = -1;
};

}  // namespace gf::engine
