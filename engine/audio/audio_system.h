#pragma once
// Takes part in the frame: after each frame, hands the audio output the frame's real seconds.
// The mix stands still while the game's time scale is 0 (the social SDK covers the game).
#include "engine/core/engine.h"

namespace gf::engine {

class Audio;

class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(Audio& audio) : audio_(audio) {}
  void OnEndFrame(Engine& engine) override;

 private:
  Audio& audio_;
  double lastRealElapsed_ = 0.0;  // the engine starts its clock at 0
};

}  // namespace gf::engine
