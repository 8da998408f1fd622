#include "engine/app/sdl_audio_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/audio/mixer.h"

namespace gf::engine {

namespace {
// How far ahead of the device the queue is kept: enough to ride out a slow frame, little enough
// that a shot is heard with its muzzle flash.
constexpr float kLeadSeconds = 0.045f;

// Sound libraries under SDL (ALSA's above all) print lines of their own while SDL probes for a
// device; the game reports the outcome in one line instead, so their stderr is closed meanwhile.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

RenderResult<std::unique_ptr<SdlAudioOutput>> SdlAudioOutput::Open(int sampleRate) {
  using Result = RenderResult<std::unique_ptr<SdlAudioOutput>>;
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return Result::Fail(std::string("no audio device: ") + SDL_GetError());
  const char* driver = SDL_GetCurrentAudioDriver();
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = nullptr;  // queued from the main thread
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware plays.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    std::string error = std::string("no audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Result::Fail(error);
  }
  auto output = std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput());
  output->device_ = device;
  output->sampleRate_ = sampleRate;
  output->driver_ = driver ? driver : "";
  SDL_PauseAudioDevice(device, 0);
  return Result::Ok(std::move(output));
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioOutput::Feed(Mixer& mixer, float seconds) {
  const size_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(float);
  const size_t wanted = static_cast<size_t>((std::max(seconds, 0.f) + kLeadSeconds) * sampleRate_);
  if (queued >= wanted) return;
  scratch_.resize(wanted - queued);
  mixer.Mix(scratch_.data(), scratch_.size());
  SDL_QueueAudio(device_, scratch_.data(), static_cast<Uint32>(scratch_.size() * sizeof(float)));
}

}  // namespace gf::engine
