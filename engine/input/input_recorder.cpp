#include "engine/input/input_recorder.h"

#include <cerrno>
#include <cstring>

namespace gf::engine {

namespace {
// Floats written so they read back bit for bit.
constexpr const char* kFloat = "%.9g";

bool Writable(const std::string& key) {
  return !key.empty() && key.find_first_of(" \t\r\n#") == std::string::npos;
}
}  // namespace

std::unique_ptr<InputRecorder> InputRecorder::Open(const InputRecorderDef& def, std::string& error) {
  std::FILE* file = std::fopen(def.path.c_str(), "w");
  if (!file) {
    error = "gatefire: --record: cannot write '" + def.path + "': " + std::strerror(errno);
    return nullptr;
  }
  std::fprintf(file, "# gatefire recording: play it back with  gatefire --headless --input FILE\n");
  std::fprintf(file, "replay 1\nseed %u\nscene %s\n", def.seed, def.scene.empty() ? "0" : def.scene.c_str());
  std::fprintf(file, "dt ");
  std::fprintf(file, kFloat, def.dt);
  std::fprintf(file, "\n");
  for (const auto& [key, value] : def.settings)
    if (Writable(key)) std::fprintf(file, "setting %s %d\n", key.c_str(), value);
  std::fflush(file);
  return std::unique_ptr<InputRecorder>(new InputRecorder(file, def.dt));
}

InputRecorder::~InputRecorder() {
  std::fprintf(file_, "%lld end\n", static_cast<long long>(framesBegun_));
  std::fclose(file_);
}

void InputRecorder::OnBeginFrame(Engine& engine) {
  const long long frame = engine.time().framesDone;
  framesBegun_ = frame + 1;
  const float dt = static_cast<float>(engine.time().realElapsed - lastRealElapsed_);
  lastRealElapsed_ = engine.time().realElapsed;
  if (dt != dt_) {
    std::fprintf(file_, "%lld dt ", frame);
    std::fprintf(file_, kFloat, dt);
    std::fprintf(file_, "\n");
  }

  const InputState& input = engine.input();
  const glm::vec2 at = input.pointerPosition();
  auto point = [&](const char* verb) {
    std::fprintf(file_, "%lld %s ", frame, verb);
    std::fprintf(file_, kFloat, at.x);
    std::fprintf(file_, " ");
    std::fprintf(file_, kFloat, at.y);
    std::fprintf(file_, "\n");
  };
  auto up = [&] { std::fprintf(file_, "%lld up\n", frame); };
  // The shortest events that leave the input as the game read it this frame (a press and a
  // release may share a frame, in either order).
  if (at != lastPosition_ && !input.PrimaryWentDown()) point("move");
  if (input.PrimaryWentUp()) {
    if (!held_) point("down");  // pressed and released within the frame
    up();
    if (held_ && input.PrimaryWentDown() && !input.PrimaryHeld()) {
      point("down");  // released, pressed again and released again
      up();
    }
    if (input.PrimaryHeld()) point("down");  // released and pressed again
  } else if (input.PrimaryWentDown()) {
    point("down");
  }
  for (const std::string& key : input.keysDown()) std::fprintf(file_, "%lld key %s\n", frame, key.c_str());
  std::fflush(file_);
  lastPosition_ = at;
  held_ = input.PrimaryHeld();
}

}  // namespace gf::engine
