#pragma once
// The window's sound device: an SDL2 audio device fed from the main thread. Each frame tops the
// device's queue up to a little more than a frame ahead, so nothing is shared with SDL's audio
// thread and the mix stays in step with the game.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/render/render_result.h"

namespace gf::engine {

class SdlAudioOutput final : public AudioOutput {
 public:
  // Fails with one line ("no audio device: ...") when SDL has no device to open.
  static RenderResult<std::unique_ptr<SdlAudioOutput>> Open(int sampleRate);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  std::string_view name() const override { return "device"; }
  void Feed(Mixer& mixer, float seconds) override;
  const std::string& deviceDriver() const { return driver_; }

 private:
  SdlAudioOutput() = default;
  uint32_t device_ = 0;  // SDL_AudioDeviceID
  int sampleRate_ = 0;
  std::string driver_;
  std::vector<float> scratch_;
};

}  // namespace gf::engine
