/*
 * Turns the engine's real clock into per-frame steps for the audio output.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio.h"

namespace gf::engine {

void AudioSystem::OnEndFrame(Engine& engine) {
  const Time& time = engine.time();
  const float seconds = static_cast<float>(time.realElapsed - lastRealElapsed_);
  // Moves on while paused too, so resuming does not feed the whole pause at once.
  lastRealElapsed_ = time.realElapsed;
  if (time.timeScale > 0.f) audio_.Feed(seconds);
}

}  // namespace gf::engine
