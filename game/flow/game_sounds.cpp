/*
 * Describes the game's sounds as lists of synthesised tones and plays them by name. Entries holds
 * one table whose rows tie a GameSound to its name, tone recipe and playback limits; the longer
 * recipes come from helper functions that run while the table is built. AddGameSounds hands the
 * rows to the audio service, and PlayGameSound later turns an enumerator back into the same name,
 * so registration has to come before playing. The sound setting gates playing but not
 * registration, so sound can be switched on later without registering again.
 */
#include "game/flow/game_sounds.h"

#include <array>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "game/flow/flow_services.h"

namespace gf::game {

namespace {

using engine::SoundDef;
using engine::SoundPlayDef;
using engine::ToneDef;
using engine::Waveform;

// The rows of Entries fill this by position, so the order of the fields must match theirs. The
// name is the key under which the audio service receives the sound.
struct GameSoundEntry {
  GameSound sound;
  const char* name;
  SoundDef def;
  SoundPlayDef play;
};

// A note of a stinger: a soft triangle with a quiet sine an octave down under it.
void AddNote(SoundDef& def, float hz, float at, float length, float decay, float gain) {
  // A note at 523.25 Hz with gain 0.8 adds this triangle and a sine at 261.625 Hz with gain 0.28.
  // Equal start and end frequencies hold the pitch steady.
  def.tones.push_back({.wave = Waveform::Triangle,
                       .startHz = hz,
                       .endHz = hz,
                       .delay = at,
                       .length = length,
                       .attack = 0.006f,
                       .decay = decay,
                       .gain = gain,
                       .lowPassHz = 5000.f});
  def.tones.push_back({.wave = Waveform::Sine,
                       .startHz = hz / 2,
                       .endHz = hz / 2,
                       .delay = at,
                       .length = length,
                       .attack = 0.006f,
                       .decay = decay,
                       .gain = gain * 0.35f});
}

SoundDef WinStinger() {
  SoundDef def{.peak = 0.6f};
  // C major rising to the octave, the top note held and ringing.
  AddNote(def, 523.25f, 0.00f, 0.45f, 0.22f, 0.8f);
  // Notes start 0.11 s apart but last 0.45 s, so they overlap into a chord: the first is still
  // sounding when the top note enters at 0.33 s.
  AddNote(def, 659.25f, 0.11f, 0.45f, 0.22f, 0.8f);
  AddNote(def, 783.99f, 0.22f, 0.45f, 0.22f, 0.8f);
  AddNote(def, 1046.5f, 0.33f, 0.95f, 0.45f, 0.9f);
  // A fifth above the top note, to brighten it. Both enter at 0.33 s, and this one ends at 1.23 s,
  // just before the top note does at 1.28 s; moving one delay means moving the other.
  def.tones.push_back({.wave = Waveform::Sine,
                       .startHz = 1568.f,
                       .endHz = 1568.f,
                       .delay = 0.33f,
                       .length = 0.9f,
                       .attack = 0.02f,
                       .decay = 0.4f,
                       .gain = 0.25f});
  return def;
}

SoundDef LoseStinger() {
  SoundDef def{.peak = 0.55f};
  // Falling minor steps into a sagging last note.
  const std::array<float, 3> steps = {392.f, 311.13f, 261.63f};
  // The steps start at 0, 0.2 and 0.4 s and last 0.32 s, so each runs 0.12 s into the next note.
  // 0.2f * i is a float, so the braces accept it without a narrowing error.
  for (size_t i = 0; i < steps.size(); ++i)
    def.tones.push_back({.wave = Waveform::Saw,
                         .startHz = steps[i],
                         .endHz = steps[i],
                         .delay = 0.2f * i,
                         .length = 0.32f,
                         .attack = 0.01f,
                         .decay = 0.18f,
                         .gain = 0.6f,
                         .lowPassHz = 1100.f});
  // The 0.6 s delay is the next beat after three steps of 0.2 s; adding a step or changing the
  // spacing means changing it here and in the sine below, which follows the same slide an octave
  // lower. The pitch sags by three semitones.
  def.tones.push_back({.wave = Waveform::Saw,
                       .startHz = 246.94f,
                       .endHz = 207.65f,
                       .delay = 0.6f,
                       .length = 0.95f,
                       .attack = 0.01f,
                       .decay = 0.4f,
                       .gain = 0.7f,
                       .lowPassHz = 900.f});
  def.tones.push_back({.wave = Waveform::Sine,
                       .startHz = 123.47f,
                       .endHz = 103.83f,
                       .delay = 0.6f,
                       .length = 0.95f,
                       .attack = 0.01f,
                       .decay = 0.4f,
                       .gain = 0.4f});
  return def;
}

SoundDef GlassBreak() {
  SoundDef def{.peak = 0.55f, .noiseSeed = 77};
  // The initial crash is over at 0.35 s, while the last shard starts at 0.24 s and rings until
  // 0.49 s.
  def.tones.push_back(
      {.wave = Waveform::Noise, .length = 0.35f, .decay = 0.07f, .gain = 0.7f, .highPassHz = 3000.f});
  // Shards ringing out one after another.
  const std::array<std::array<float, 3>, 7> shards = {{{3520.f, 0.00f, 0.35f},
                                                       {4186.f, 0.02f, 0.3f},
                                                       {5274.f, 0.05f, 0.28f},
                                                       {3951.f, 0.09f, 0.25f},
                                                       {6272.f, 0.13f, 0.2f},
                                                       {4699.f, 0.18f, 0.18f},
                                                       {5919.f, 0.24f, 0.15f}}};
  // Each row is frequency, delay and gain. Later shards are quieter, and the gaps between them
  // widen from 0.02 to 0.06 s. Each pitch sags by 2 percent: 3520 Hz ends at 3449.6 Hz.
  for (const auto& [hz, at, gain] : shards)
    def.tones.push_back({.wave = Waveform::Sine,
                         .startHz = hz,
                         .endHz = hz * 0.98f,
                         .delay = at,
                         .length = 0.25f,
                         .decay = 0.05f,
                         .gain = gain});
  return def;
}

SoundDef WallDebris() {
  SoundDef def{.peak = 0.6f, .noiseSeed = 31};
  // The rumble under the whole sound: at 0.8 s it outlasts the last chunk, whose thump ends at
  // 0.47 s.
  def.tones.push_back({.wave = Waveform::Noise,
                       .length = 0.8f,
                       .attack = 0.01f,
                       .decay = 0.28f,
                       .gain = 1.f,
                       .lowPassHz = 500.f});
  // Chunks landing: a thump and a crumble each.
  const std::array<std::array<float, 2>, 3> chunks = {{{0.f, 0.7f}, {0.12f, 0.5f}, {0.27f, 0.4f}}};
  for (const auto& [at, gain] : chunks) {
    def.tones.push_back({.wave = Waveform::Sine,
                         .startHz = 80.f,
                         .endHz = 40.f,
                         .delay = at,
                         .length = 0.2f,
                         .decay = 0.06f,
                         .gain = gain});
    // The crumble trails its thump by 0.05 s at 0.6 of its gain: the third chunk thumps at 0.27 s
    // with gain 0.4 and crumbles at 0.32 s with gain 0.24.
    def.tones.push_back({.wave = Waveform::Noise,
                         .delay = at + 0.05f,
                         .length = 0.08f,
                         .decay = 0.02f,
                         .gain = gain * 0.6f,
                         .lowPassHz = 1500.f});
  }
  return def;
}

// The table is built on the first call and kept until the program ends, so the helper recipes run
// once and callers share the result. Its size comes from GameSound::Count: an extra row fails to
// compile, but a missing one leaves a trailing row with a null name, so each new enumerator needs
// its own row.
const std::array<GameSoundEntry, static_cast<size_t>(GameSound::Count)>& Entries() {
  // Designated initialisers must keep the declaration order of their structs; a field left out
  // takes its default, as wave does in GateChime. Each sound with a Noise tone sets a noiseSeed of
  // its own. GateChime's partials get shorter and quieter as they rise, from 0.9 s at 1318.5 Hz to
  // 0.3 s at 3639 Hz, about 2.76 times the base.
  static const std::array<GameSoundEntry, static_cast<size_t>(GameSound::Count)> entries = {{
      // A wide boom: a low-passed burst over a falling thump, with a click on top.
      {GameSound::ShotGunShot,
       "ShotGunShot",
       {.tones =
            {{.wave = Waveform::Noise, .length = 0.35f, .decay = 0.09f, .gain = 1.f, .lowPassHz = 2500.f},
             {.wave = Waveform::Sine,
              .startHz = 140.f,
              .endHz = 45.f,
              .length = 0.3f,
              .decay = 0.12f,
              .gain = 0.9f},
             {.wave = Waveform::Square,
              .startHz = 1800.f,
              .endHz = 600.f,
              .length = 0.02f,
              .decay = 0.008f,
              .gain = 0.3f}},
        .peak = 0.8f,
        .noiseSeed = 11},
       {.maxVoices = 3, .pitchJitter = 0.04f}},
      // Heavy and slow: the deepest thump of the four guns.
      {GameSound::HammerShotShot,
       "HammerShotShot",
       {.tones =
            {{.wave = Waveform::Sine,
              .startHz = 95.f,
              .endHz = 32.f,
              .length = 0.55f,
              .decay = 0.2f,
              .gain = 1.f},
             {.wave = Waveform::Noise, .length = 0.4f, .decay = 0.12f, .gain = 0.8f, .lowPassHz = 1200.f},
             {.wave = Waveform::Saw,
              .startHz = 220.f,
              .endHz = 70.f,
              .length = 0.25f,
              .decay = 0.07f,
              .gain = 0.35f,
              .lowPassHz = 900.f}},
        .peak = 0.85f,
        .noiseSeed = 12},
       {.maxVoices = 2, .pitchJitter = 0.03f}},
      // Short and snappy, so a burst reads as separate shots.
      {GameSound::Mp7Shot,
       "Mp7Shot",
       {.tones = {{.wave = Waveform::Noise,
                   .length = 0.09f,
                   .decay = 0.025f,
                   .gain = 1.f,
                   .lowPassHz = 6000.f,
                   .highPassHz = 900.f},
                  {.wave = Waveform::Square,
                   .startHz = 900.f,
                   .endHz = 260.f,
                   .length = 0.05f,
                   .decay = 0.015f,
                   .gain = 0.35f,
                   .lowPassHz = 3000.f},
                  {.wave = Waveform::Sine,
                   .startHz = 180.f,
                   .endHz = 70.f,
                   .length = 0.08f,
                   .decay = 0.03f,
                   .gain = 0.5f}},
        .peak = 0.65f,
        .noiseSeed = 13},
       {.maxVoices = 4, .pitchJitter = 0.06f}},
      // A sharp crack with a rolling tail.
      {GameSound::DeagleShot,
       "DeagleShot",
       {.tones =
            {{.wave = Waveform::Noise, .length = 0.06f, .decay = 0.012f, .gain = 1.f, .highPassHz = 1500.f},
             {.wave = Waveform::Noise, .length = 0.45f, .decay = 0.13f, .gain = 0.6f, .lowPassHz = 1800.f},
             {.wave = Waveform::Sine,
              .startHz = 210.f,
              .endHz = 55.f,
              .length = 0.35f,
              .decay = 0.1f,
              .gain = 0.8f}},
        .peak = 0.8f,
        .noiseSeed = 14},
       {.maxVoices = 2, .pitchJitter = 0.03f}},
      // A small bell: E6 with its fifth and octave, and a brief inharmonic strike.
      {GameSound::GateChime,
       "GateChime",
       {.tones = {{.startHz = 1318.5f, .endHz = 1318.5f, .length = 0.9f, .decay = 0.35f, .gain = 1.f},
                  {.startHz = 1975.5f, .endHz = 1975.5f, .length = 0.7f, .decay = 0.22f, .gain = 0.5f},
                  {.startHz = 2637.f, .endHz = 2637.f, .length = 0.5f, .decay = 0.12f, .gain = 0.3f},
                  {.startHz = 3639.f, .endHz = 3639.f, .length = 0.3f, .decay = 0.05f, .gain = 0.15f}},
        .peak = 0.5f},
       {.maxVoices = 3}},
      {GameSound::GlassBreak, "GlassBreak", GlassBreak(), {.maxVoices = 3, .pitchJitter = 0.08f}},
      {GameSound::WallDebris, "WallDebris", WallDebris(), {.maxVoices = 3, .pitchJitter = 0.1f}},
      // A dull knock.
      {GameSound::EnemyHit,
       "EnemyHit",
       {.tones =
            {{.startHz = 260.f, .endHz = 120.f, .length = 0.12f, .decay = 0.04f, .gain = 1.f},
             {.wave = Waveform::Noise, .length = 0.06f, .decay = 0.015f, .gain = 0.5f, .lowPassHz = 2500.f},
             {.wave = Waveform::Square,
              .startHz = 520.f,
              .endHz = 300.f,
              .length = 0.04f,
              .decay = 0.01f,
              .gain = 0.2f,
              .lowPassHz = 2000.f}},
        .peak = 0.5f,
        .noiseSeed = 21},
       {.maxVoices = 4, .pitchJitter = 0.08f}},
      // A falling groan and a body's thud.
      {GameSound::EnemyDeath,
       "EnemyDeath",
       {.tones = {{.wave = Waveform::Saw,
                   .startHz = 420.f,
                   .endHz = 70.f,
                   .length = 0.6f,
                   .decay = 0.25f,
                   .gain = 0.8f,
                   .lowPassHz = 1400.f},
                  {.startHz = 120.f, .endHz = 40.f, .length = 0.5f, .decay = 0.2f, .gain = 0.9f},
                  {.wave = Waveform::Noise,
                   .delay = 0.1f,
                   .length = 0.3f,
                   .decay = 0.1f,
                   .gain = 0.3f,
                   .lowPassHz = 800.f}},
        .peak = 0.6f,
        .noiseSeed = 22},
       {.maxVoices = 3, .pitchJitter = 0.05f}},
      {GameSound::WinStinger, "WinStinger", WinStinger(), {.maxVoices = 1}},
      {GameSound::LoseStinger, "LoseStinger", LoseStinger(), {.maxVoices = 1}},
  }};
  return entries;
}

}  // namespace

const char* GameSoundName(GameSound sound) {
  // Searches by the sound field, not by index, so lookup does not depend on the order of the rows.
  // GameSound::Count matches no row and gives "None".
  for (const GameSoundEntry& e : Entries())
    if (e.sound == sound) return e.name;
  return "None";
}

void AddGameSounds(engine::Engine& engine) {
  engine::Audio* audio = engine.services().Get<engine::Audio>();
  if (!audio) return;
  for (const GameSoundEntry& e : Entries()) audio->AddSound(e.name, e.def, e.play);
}

bool SoundOn(engine::Engine& engine) {
  // With no settings store ReadSetting returns the 1 passed here, so sound counts as on; a stored
  // 0 or 2 counts as off.
  return ReadSetting(engine, kSoundOnKey, 1) == 1;
}

void PlayGameSound(engine::Engine& engine, GameSound sound) {
  if (!SoundOn(engine)) return;
  if (engine::Audio* audio = engine.services().Get<engine::Audio>()) audio->Play(GameSoundName(sound));
}

}  // namespace gf::game
