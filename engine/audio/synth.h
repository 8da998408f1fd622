#pragma once
// Renders a SoundDef to mono samples.
#include <vector>

#include "engine/audio/sound_def.h"

namespace gf::engine {

// Mono samples in -1..1 at `sampleRate`; empty when the sound has no audible tone. Rendering is
// deterministic: the same def and rate give the same samples.
std::vector<float> Synthesize(const SoundDef& def, int sampleRate);

}  // namespace gf::engine
