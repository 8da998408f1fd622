/*
 * Plays the clips of an animator's states: loads them, ties their tracks to scene objects, writes
 * poses and calls clip events. Loading fills a table by state name and copies each clip's timing
 * into its state. Beginning a state takes its clips from the table and binds their tracks to
 * channels, one for each object and property. Each sample turns the state's seconds into a phase,
 * counted in play-throughs, writes every channel, then calls the events passed since the previous
 * sample. Channels point into the clips held by current_, so the two must change together.
 */
#include "engine/anim/clip_player.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/anim/animator.h"
#include "engine/anim/clip_loader.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace gf::engine {
namespace {

// Seconds into a clip at `phase` play-throughs: wrapped when looping, else held at the end.
float LocalTime(const AnimationClip& clip, float phase, bool loop) {
  // Phase 2.25 of a 2 second clip gives 0.5 s. A whole phase such as 1 wraps to the start when
  // looping, but gives the last moment when held.
  if (loop) return (phase - std::floor(phase)) * clip.length;
  return std::clamp(phase, 0.f, 1.f) * clip.length;
}

// The object at a child path ("Arm/Hand") below `root`; "" is `root` itself.
SceneObject* FindChild(SceneObject& root, const std::string& path) {
  Transform* at = &root.transform();
  size_t start = 0;
  while (at && start < path.size()) {
    // With no further slash the name runs to the end of the path. For "Arm/Hand" the names start
    // at 0 and 4, then start becomes 9 and the loop ends. A name that isn't found ends it early
    // with null.
    const size_t slash = std::min(path.find('/', start), path.size());
    at = at->Find(std::string_view(path).substr(start, slash - start));
    start = slash + 1;
  }
  return at ? &at->object() : nullptr;
}

std::string SecondsText(float s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

}  // namespace

// --- loading ---

std::shared_ptr<const AnimationClip> ClipPlayer::LoadClip(Animator& animator, const std::string& stateName,
                                                          const std::string& path) {
  Scene& scene = animator.object().scene();
  if (!scene.hasEngine()) {
    animator.ReportOnce("clip-engine", "clips need an engine's assets; state '" + stateName + "' plays none");
    return nullptr;
  }
  AssetLibrary& assets = scene.engine().assets();
  RegisterClipLoader(assets);
  std::string error;
  auto clip = assets.Load<AnimationClip>(path, error);
  // Keyed by path, so a broken clip shared by several states is logged once, with the first
  // state's name.
  if (!clip) animator.ReportOnce("clip-load:" + path, "state '" + stateName + "' plays no clip: " + error);
  return clip;
}

void ClipPlayer::LoadClips(Animator& animator, std::vector<AnimatorState>& states) {
  clips_.clear();
  // Forgetting the playing state makes the next Sample bind again, even for a state of the same
  // name; the old channels point into the old clips.
  playing_.clear();
  current_ = {};
  channels_.clear();
  for (AnimatorState& state : states) {
    const std::string where = "state '" + state.name + "'";
    StateClips loaded;
    // Kinds are stored as integers, so data can hold one the enum lacks. Such a state keeps its
    // own length and loop flag.
    if (state.kind != AnimatorStateKind::Clip && state.kind != AnimatorStateKind::Blend) {
      animator.Report(where + " has unknown kind " + std::to_string(static_cast<int32_t>(state.kind)) +
                      " (0 clip, 1 blend); it plays no clip");
      continue;
    }
    if (!state.clip.empty()) loaded.first = LoadClip(animator, state.name, state.clip);
    if (state.kind == AnimatorStateKind::Blend) {
      if (state.clip.empty() || state.blendClip.empty())
        animator.Report(where + " is a blend but lacks " +
                        (state.clip.empty() ? "its clip" : "its blendClip"));
      if (!state.blendClip.empty()) loaded.blend = LoadClip(animator, state.name, state.blendClip);
      const auto& params = animator.parameters();
      auto it = std::find_if(params.begin(), params.end(),
                             [&](const auto& p) { return p.name == state.blendParameter; });
      if (it == params.end() || it->kind != AnimatorParameterKind::Float)
        animator.Report(where + " blends on '" + state.blendParameter +
                        "', which is not a float parameter; weight 0 is used");
    }
    // The clip at weight 0 sets the state's timing; a blend's second clip follows its phase.
    if (loaded.first) {
      state.length = loaded.first->length;
      state.loop = loaded.first->loop;
    } else if (loaded.blend) {
      state.length = loaded.blend->length;
      state.loop = loaded.blend->loop;
    }
    // A state without a loaded clip gets no entry: Begin then binds nothing, and the state's
    // length and loop flag stay as they were.
    if (loaded.first || loaded.blend) clips_[state.name] = std::move(loaded);
  }
  // A state binds at most a channel a track of its clips: room for the busiest one now, so that a
  // state entered for the first time in play (a guard's death) does not grow the list.
  size_t most = 0;
  for (const auto& [name, clips] : clips_)
    most = std::max(most, (clips.first ? clips.first->tracks.size() : 0) +
                              (clips.blend ? clips.blend->tracks.size() : 0));
  // Begin only clears the list, which keeps this capacity. A blend of 5 and 7 tracks reserves 12,
  // even if some of them share a channel.
  channels_.reserve(most);
}

// Gives the weight 0 clip only, so null also when just the blend clip loaded. The table owns the
// clip; don't keep the pointer across LoadClips.
const AnimationClip* ClipPlayer::ClipOf(const std::string& stateName) const {
  auto it = clips_.find(stateName);
  return it == clips_.end() ? nullptr : it->second.first.get();
}

// --- binding ---

void ClipPlayer::Bind(Animator& animator, const AnimationClip& clip, bool asBlend) {
  std::string missing;
  for (const ClipTrack& track : clip.tracks) {
    SceneObject* target = FindChild(animator.object(), track.path);
    if (!target) {
      // The quotes are part of the search, so 'Arm' isn't taken as listed because 'Arm/Hand' is. A
      // path missing for several properties is named once.
      if (missing.find("'" + track.path + "'") == std::string::npos)
        missing += (missing.empty() ? "'" : ", '") + track.path + "'";
      continue;
    }
    // Finds the channel the other clip may have made. If both clips move the same object's
    // position, one channel holds both tracks and WritePose mixes them.
    auto same = std::find_if(channels_.begin(), channels_.end(), [&](const Channel& c) {
      return c.target.get() == target && c.property == track.property;
    });
    if (same == channels_.end()) same = channels_.insert(channels_.end(), Channel{target, track.property});
    (asBlend ? same->blend : same->first) = &track;
  }
  if (!missing.empty())
    animator.ReportOnce("clip-children:" + clip.source,
                        "clip '" + clip.source + "' animates " + missing +
                            ", not found below this object; those tracks do nothing");
}

void ClipPlayer::Begin(Animator& animator, const AnimatorState& state) {
  playing_ = state.name;
  channels_.clear();
  // CallEvents leaves out its starting phase, so an event at time 0 is called only if this value
  // lies below 0.
  lastPhase_ = kBeforeStart;
  auto it = clips_.find(state.name);
  // The copy shares ownership, so the tracks that channels point to stay alive while this state
  // plays.
  current_ = it == clips_.end() ? StateClips{} : it->second;
  if (current_.first) Bind(animator, *current_.first, false);
  if (current_.blend) Bind(animator, *current_.blend, true);
  // Shows the first pose on entry, before any time passes. It calls no events and leaves
  // lastPhase_ alone, so the first Sample still finds the early ones.
  if (!channels_.empty()) WritePose(0.f, state.loop, BlendWeight(animator, state));
}

// --- playing ---

float ClipPlayer::BlendWeight(Animator& animator, const AnimatorState& state) const {
  if (state.kind != AnimatorStateKind::Blend) return 0.f;
  const float value = animator.GetFloat(state.blendParameter);
  // Equal ends would divide by zero, so the blend becomes a switch at that value.
  if (state.blendTo == state.blendFrom) return value >= state.blendTo ? 1.f : 0.f;
  // From 1 to 3, a value of 1.5 gives 0.25. Ends in falling order work too: from 3 to 1, 2.5 gives
  // 0.25.
  return Clamp01((value - state.blendFrom) / (state.blendTo - state.blendFrom));
}

void ClipPlayer::WritePose(float phase, bool loop, float weight) {
  // Both clips share the phase, not the seconds: at phase 0.5 a 1 second clip is read at 0.5 s and
  // a 2 second clip at 1 s.
  const float firstTime = current_.first ? LocalTime(*current_.first, phase, loop) : 0.f;
  const float blendTime = current_.blend ? LocalTime(*current_.blend, phase, loop) : 0.f;
  for (const Channel& c : channels_) {
    SceneObject* object = c.target.get();
    if (!object) continue;
    Transform& t = object->transform();
    // A property only one clip animates takes that clip's value whatever the weight.
    if (c.property == ClipProperty::LocalRotation) {
      glm::quat r;
      if (c.first && c.blend) {
        r = glm::normalize(
            glm::slerp(c.first->SampleRotation(firstTime), c.blend->SampleRotation(blendTime), weight));
      } else {
        // Bind sets a track on every channel it makes, so when first is null, blend isn't.
        r = c.first ? c.first->SampleRotation(firstTime) : c.blend->SampleRotation(blendTime);
      }
      t.SetLocalRotation(r);
      continue;
    }
    glm::vec3 v;
    if (c.first && c.blend) {
      v = glm::mix(c.first->SampleVector(firstTime), c.blend->SampleVector(blendTime), weight);
    } else {
      v = c.first ? c.first->SampleVector(firstTime) : c.blend->SampleVector(blendTime);
    }
    if (c.property == ClipProperty::LocalPosition) {
      t.SetLocalPosition(v);
    } else {
      t.SetLocalScale(v);
    }
  }
}

void ClipPlayer::Sample(Animator& animator, const AnimatorState& state, float stateSeconds) {
  if (state.name != playing_) Begin(animator, state);  // a state restored from data, never entered
  // Past this point at least one clip is loaded, so eventClip below can't be null.
  if (!current_.first && !current_.blend) return;
  // Three seconds into a 2 second state is phase 1.5 when looping and 1 otherwise. A length of
  // zero counts as already ended.
  float phase = state.length > 0.f ? stateSeconds / state.length : 1.f;
  if (!state.loop) phase = std::min(phase, 1.f);
  const float weight = BlendWeight(animator, state);
  WritePose(phase, state.loop, weight);

  // Events of the clip that weighs more; the shared pointer keeps it alive if an event reloads.
  const auto eventClip =
      (current_.blend && (weight >= 0.5f || !current_.first)) ? current_.blend : current_.first;
  const float from = lastPhase_;
  // Stored before the events run: a called method may enter another state, whose Begin resets
  // this, and a later store would overwrite that.
  lastPhase_ = phase;
  // A one-shot state held at phase 1 stops moving, so its last events aren't called again.
  if (phase > from && !eventClip->events.empty()) CallEvents(animator, *eventClip, from, phase, state.loop);
}

void ClipPlayer::CallEvents(Animator& animator, const AnimationClip& clip, float fromPhase, float toPhase,
                            bool loop) {
  // Each event happens at phase e + k (k = 0 only, unless the clip loops); call those in (from, to].
  std::vector<std::pair<float, const ClipEvent*>> due;  // (phase it happened at, event)
  for (const ClipEvent& e : clip.events) {
    const float at = e.time / clip.length;
    if (!loop) {
      if (at > fromPhase && at <= toPhase) due.emplace_back(at, &e);
      continue;
    }
    // The first cycle in which the event comes after fromPhase. For an event at 0.25 and the span
    // 0.5 to 2.3, k starts at 1, giving calls at 1.25 and 2.25.
    float k = std::max(0.f, std::floor(fromPhase - at) + 1.f);
    // The limit counts for each event separately. After a very long step the earliest calls are
    // kept and the rest are dropped.
    for (int n = 0; at + k <= toPhase && n < kMaxEventCallsPerSample; ++n, k += 1.f)
      due.emplace_back(at + k, &e);
  }
  // Puts the cycles in order: over 0.5 to 1.5, events at 0.2 and 0.8 fall at 1.2 and 0.8, so the
  // second is called first.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // Names copied first: a called method may redefine the animator and unload this clip.
  std::vector<std::pair<std::string, float>> calls;
  for (const auto& [at, e] : due) calls.emplace_back(e->method, e->time);
  const std::string source = clip.source;
  SceneObject& object = animator.object();
  for (const auto& [method, time] : calls) {
    // Gathered anew for each event, so a component disabled by an earlier event's method is passed
    // over. Every enabled component with the method is called, not just the first.
    std::vector<std::pair<Component*, const MethodInfo*>> targets;
    for (const auto& c : object.components())
      if (const MethodInfo* m = c->Type().FindMethod(method); m && c->enabled() && !c->isDestroyed())
        targets.emplace_back(c.get(), m);
    if (targets.empty()) {
      animator.ReportOnce("clip-event:" + source + ":" + method,
                          "clip '" + source + "' event at " + SecondsText(time) + " s calls '" + method +
                              "', which no enabled component of this object has");
      continue;
    }
    for (auto [component, m] : targets) {
      // An exception is logged and goes no further, so the remaining components and events still
      // get their calls.
      try {
        m->call(*component);
      } catch (const std::exception& ex) {
        animator.Report("clip '" + source + "' event '" + method + "' failed: " + ex.what());
      } catch (...) {
        animator.Report("clip '" + source + "' event '" + method + "' failed with an unknown error");
      }
    }
  }
}

}  // namespace gf::engine
