#pragma once
// Where the mix goes: a sound device in the window, nowhere when headless. The audio service
// hands its output the frame's real seconds each frame; the output pulls that much of the mix
// (or what its device needs).
#include <string_view>

namespace gf::engine {

class Mixer;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::string_view name() const = 0;  // "device", "null"
  virtual void Feed(Mixer& mixer, float seconds) = 0;
};

// Headless: mixes each frame's share of samples and throws them away, so voices start, end and
// meter exactly as they would on a device, and tests can read the levels.
class NullAudioOutput final : public AudioOutput {
 public:
  std::string_view name() const override { return "null"; }
  void Feed(Mixer& mixer, float seconds) override;

 private:
  double owed_ = 0.0;  // fractions of a sample carried to the next frame
};

}  // namespace gf::engine
