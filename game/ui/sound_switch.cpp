/*
 * Flips the stored sound setting on a click and shows the matching face. The setting is the only
 * state: the faces are redrawn from it, never from a local flag.
 */
#include "game/ui/sound_switch.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "game/flow/flow_services.h"
#include "game/flow/game_sounds.h"

namespace gf::game {

void SoundSwitch::Reflect(engine::TypeBuilder<SoundSwitch>& t) {
  t.Field("onFace", &SoundSwitch::onFace);
  t.Field("offFace", &SoundSwitch::offFace);
}

void SoundSwitch::OnCreate() {
  if (auto* button = object().Find<engine::Button>()) button->AddClickListener([this] { Switch(); });
}

void SoundSwitch::OnActivate() {
  ShowFace();  // the setting may have changed while the screen was away
}

void SoundSwitch::Switch() {
  const bool on = !SoundOn(engine());
  // Written before ShowFace, which reads it back, and before the chime, so that sound is already
  // on when it plays.
  WriteSetting(engine(), kSoundOnKey, on ? 1 : 0);
  ShowFace();
  if (on) PlayGameSound(engine(), GameSound::GateChime);
}

void SoundSwitch::ShowFace() {
  const bool on = SoundOn(engine());
  if (onFace) onFace->Activate(on);
  if (offFace) offFace->Activate(!on);
}

}  // namespace gf::game
