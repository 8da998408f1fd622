#pragma once
// Plays the keyframed clips of an animator's states on its object and the object's children.
// The Animator owns one and calls it: LoadClips when its data is set, Begin as a state is entered,
// Sample each frame after the state's time has moved on.
//
// Child paths are resolved once, when a state begins; a child that is missing then is reported in
// one line per clip and animator, and its tracks do nothing. Objects destroyed while a state plays
// are skipped. Tracks write local values only; what no track names keeps its pose.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_data.h"
#include "engine/core/ref.h"

namespace gf::engine {

class Animator;
class SceneObject;

class ClipPlayer {
 public:
  // A frame that spans many passes of a short looping clip calls each event at most this often.
  static constexpr int kMaxEventCallsPerSample = 64;

  // Loads the clips every state names (through the engine's asset library) and gives each state
  // with a clip that clip's length and loop flag. Problems are reported, once each.
  void LoadClips(Animator& animator, std::vector<AnimatorState>& states);
  // Binds the state's tracks to the transforms they animate and writes the state's first pose.
  void Begin(Animator& animator, const AnimatorState& state);
  // Writes the pose at `stateSeconds` into the state, then calls the clip events passed since the
  // last call (each once per pass). Events run last: they may change the animator in any way.
  void Sample(Animator& animator, const AnimatorState& state, float stateSeconds);

  // The clip a state plays at blend weight 0 (or its only clip); none when it has none or it failed
  // to load.
  const AnimationClip* ClipOf(const std::string& stateName) const;

 private:
  struct StateClips {
    std::shared_ptr<const AnimationClip> first;  // `clip`
    std::shared_ptr<const AnimationClip> blend;  // `blendClip` of a blend state
  };
  // One animated property of one object, with the track of each clip that drives it.
  struct Channel {
    Ref<SceneObject> target;
    ClipProperty property = ClipProperty::LocalPosition;
    const ClipTrack* first = nullptr;
    const ClipTrack* blend = nullptr;
  };

  static constexpr float kBeforeStart = -1.f;  // no event fired yet in this state

  std::shared_ptr<const AnimationClip> LoadClip(Animator& animator, const std::string& stateName,
                                                const std::string& path);
  void Bind(Animator& animator, const AnimationClip& clip, bool asBlend);
  float BlendWeight(Animator& animator, const AnimatorState& state) const;
  void WritePose(float phase, bool loop, float weight);
  void CallEvents(Animator& animator, const AnimationClip& clip, float fromPhase, float toPhase, bool loop);

  std::unordered_map<std::string, StateClips> clips_;  // by state name
  std::string playing_;                                // the state the channels are bound for
  StateClips current_;                                 // keeps the bound tracks alive
  std::vector<Channel> channels_;
  float lastPhase_ = kBeforeStart;
};

}  // namespace gf::engine
