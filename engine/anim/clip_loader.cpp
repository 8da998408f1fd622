/*
 * Turns the JSON text of a clip into an AnimationClip, or into one error line and no clip. A load
 * through the asset library resolves the path, reads the file, checks the text against the JSON
 * limits, parses it and hands the tree to the reader. The reader checks and copies in one pass and
 * throws at the first problem, so a half-read clip never gets out. The clip's length is read
 * before its tracks and events, because their times are checked against it.
 */
#include "engine/anim/clip_loader.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/asset_library.h"
#include "engine/core/input_file.h"
#include "engine/core/json_limits.h"
#include "engine/core/math.h"

namespace gf::engine {
namespace {

using Json = nlohmann::json;

// %g keeps messages short: 0.5 prints as 0.5, where std::to_string would give 0.500000.
std::string Seconds(float s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

// Thrown inside the reader only; ParseAnimationClip turns it into the returned error line.
struct ClipFormatError {
  // Empty when the problem is the root value itself; the error line then leaves the path out.
  std::string path;
  std::string what;
};

// Quotes a value in a message. Text over 40 bytes is cut to 37 plus three dots, so a whole array
// put in the wrong place can't flood the line.
std::string Describe(const Json& j) {
  std::string text = j.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

class ClipReader {
 public:
  std::shared_ptr<AnimationClip> Read(const Json& root, const std::string& source) {
    if (!root.is_object()) Fail("", "a clip is a JSON object, found " + Describe(root));
    ExpectOnly(root, "", {"length", "loop", "tracks", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->source = source;
    if (!root.contains("length")) Fail("length", "missing; give the clip's length in seconds");
    clip->length = Number(root["length"], "length");
    // Playback divides event times by the length, so zero can't be let through. A tiny number such
    // as 1e-50 becomes 0 as a float and is refused here too.
    if (!(clip->length > 0.f))
      Fail("length", "must be more than 0 seconds, found " + Describe(root["length"]));
    if (root.contains("loop")) {
      if (!root["loop"].is_boolean()) Fail("loop", "expected true or false, found " + Describe(root["loop"]));
      clip->loop = root["loop"].get<bool>();
    }
    if (root.contains("tracks")) ReadTracks(root["tracks"], *clip);
    if (root.contains("events")) ReadEvents(root["events"], *clip);
    return clip;
  }

 private:
  // Marked noreturn, so a function such as Property may end in Fail without returning a value.
  [[noreturn]] static void Fail(std::string path, std::string what) {
    throw ClipFormatError{std::move(path), std::move(what)};
  }

  // An empty base is the root, whose fields are named without a leading dot: "length", but
  // "tracks[0].keys" further down.
  static std::string Join(const std::string& base, const std::string& name) {
    return base.empty() ? name : base + "." + name;
  }
  static std::string Index(const std::string& base, size_t i) { return base + "[" + std::to_string(i) + "]"; }

  // An unknown key is an error, not something to skip: a misspelt optional field such as "lop"
  // would otherwise leave its default in place unnoticed.
  static void ExpectOnly(const Json& obj, const std::string& path, std::initializer_list<const char*> names) {
    for (const auto& [key, value] : obj.items()) {
      bool known = false;
      std::string list;
      for (const char* n : names) {
        known = known || key == n;
        list += (list.empty() ? "" : ", ") + std::string(n);
      }
      if (!known) Fail(Join(path, key), "unknown field (expected " + list + ")");
    }
  }

  static float Number(const Json& j, const std::string& path) {
    if (!j.is_number()) Fail(path, "expected a number, found " + Describe(j));
    const float v = j.get<float>();
    // A number can fit JSON's double but not a float: 1e39 turns into infinity and is refused
    // here.
    if (!std::isfinite(v)) Fail(path, "the number is out of range");
    return v;
  }

  static glm::vec3 Vector(const Json& j, const std::string& path) {
    if (!j.is_array() || j.size() != 3) Fail(path, "expected an array of 3 numbers, found " + Describe(j));
    return {Number(j[0], Index(path, 0)), Number(j[1], Index(path, 1)), Number(j[2], Index(path, 2))};
  }

  static const Json& Array(const Json& j, const std::string& path) {
    if (!j.is_array()) Fail(path, "expected an array, found " + Describe(j));
    return j;
  }

  static float Time(const Json& j, const std::string& path, const AnimationClip& clip) {
    const float t = Number(j, path);
    // Both ends are allowed, so a key or event may sit exactly at the clip's length.
    if (t < 0.f || t > clip.length)
      Fail(path, Describe(j) + " is outside the clip (0 to " + Seconds(clip.length) + " seconds)");
    return t;
  }

  static ClipProperty Property(const Json& j, const std::string& path) {
    const char* expected = "localPosition, localRotation or localScale";
    if (!j.is_string()) Fail(path, std::string("expected ") + expected + ", found " + Describe(j));
    // Compares with ClipPropertyName, so reading and messages share one spelling. A new property
    // must be added to this list and to the expected text above.
    for (ClipProperty p :
         {ClipProperty::LocalPosition, ClipProperty::LocalRotation, ClipProperty::LocalScale})
      if (j.get<std::string>() == ClipPropertyName(p)) return p;
    Fail(path, "'" + j.get<std::string>() + "' is not a property (expected " + expected + ")");
  }

  void ReadTracks(const Json& tracks, AnimationClip& clip) {
    Array(tracks, "tracks");
    for (size_t i = 0; i < tracks.size(); ++i) {
      const std::string at = Index("tracks", i);
      const Json& jt = tracks[i];
      if (!jt.is_object()) Fail(at, "a track is an object, found " + Describe(jt));
      ExpectOnly(jt, at, {"path", "property", "keys"});
      ClipTrack track;
      if (jt.contains("path")) {
        if (!jt["path"].is_string())
          Fail(at + ".path", "expected a child path such as \"Arm/Hand\", found " + Describe(jt["path"]));
        track.path = jt["path"].get<std::string>();
        // Refuses paths with an empty name in them, such as "/Arm", "Arm/" or "Arm//Hand". The
        // empty path passes.
        if (!track.path.empty() && (track.path.front() == '/' || track.path.back() == '/' ||
                                    track.path.find("//") != std::string::npos))
          Fail(at + ".path",
               "'" + track.path + "' is not a child path (names joined by '/', \"\" for the object itself)");
      }
      if (!jt.contains("property"))
        Fail(at + ".property", "missing (localPosition, localRotation or localScale)");
      track.property = Property(jt["property"], at + ".property");
      // The player keeps one track per object and property for each clip, so a second one would
      // silently replace the first.
      for (const ClipTrack& other : clip.tracks)
        if (other.path == track.path && other.property == track.property)
          Fail(at, "a second " + std::string(ClipPropertyName(track.property)) + " track for '" + track.path +
                       "'");
      if (!jt.contains("keys")) Fail(at + ".keys", "missing; a track needs at least one key");
      const Json& keys = Array(jt["keys"], at + ".keys");
      if (keys.empty()) Fail(at + ".keys", "empty; a track needs at least one key");
      for (size_t k = 0; k < keys.size(); ++k) {
        const std::string kat = Index(at + ".keys", k);
        const Json& jk = keys[k];
        if (!jk.is_object())
          Fail(kat, "a key is {\"time\": seconds, \"value\": [x, y, z]}, found " + Describe(jk));
        ExpectOnly(jk, kat, {"time", "value"});
        if (!jk.contains("time")) Fail(kat + ".time", "missing");
        if (!jk.contains("value")) Fail(kat + ".value", "missing");
        ClipKey key;
        key.time = Time(jk["time"], kat + ".time", clip);
        // Key times must strictly rise, and an equal time is refused too, so neighbouring keys
        // always have a gap above zero between them.
        if (!track.keys.empty() && key.time <= track.keys.back().time)
          Fail(kat + ".time", Describe(jk["time"]) + " is not after the previous key's time " +
                                  Seconds(track.keys.back().time));
        key.value = Vector(jk["value"], kat + ".value");
        // Converted once here, so playback needn't convert angles; value keeps the angles as
        // written.
        if (track.property == ClipProperty::LocalRotation) key.rotation = EulerToQuat(key.value);
        track.keys.push_back(key);
      }
      clip.tracks.push_back(std::move(track));
    }
  }

  // Unlike keys, events may stand in any order in the file and may share a time; they are sorted
  // at the end.
  void ReadEvents(const Json& events, AnimationClip& clip) {
    Array(events, "events");
    for (size_t i = 0; i < events.size(); ++i) {
      const std::string at = Index("events", i);
      const Json& je = events[i];
      if (!je.is_object())
        Fail(at, "an event is {\"time\": seconds, \"method\": name}, found " + Describe(je));
      ExpectOnly(je, at, {"time", "method"});
      if (!je.contains("time")) Fail(at + ".time", "missing");
      if (!je.contains("method"))
        Fail(at + ".method", "missing; name a method of a component on the animated object");
      ClipEvent event;
      event.time = Time(je["time"], at + ".time", clip);
      if (!je["method"].is_string() || je["method"].get<std::string>().empty())
        Fail(at + ".method", "expected a method name, found " + Describe(je["method"]));
      event.method = je["method"].get<std::string>();
      clip.events.push_back(std::move(event));
    }
    // Stable, so events at the same time keep their file order: a at 0.5, b at 0.2, c at 0.5
    // becomes b, a, c.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  }
};

}  // namespace

std::shared_ptr<AnimationClip> ParseAnimationClip(std::string_view json, const std::string& source,
                                                  std::string& error) {
  Json root;
  // Runs before the parser, so text that breaks the limits is never parsed.
  if (std::string problem = CheckJsonLimits(json); !problem.empty()) {
    error = source + ": not valid JSON (" + problem + ")";
    return nullptr;
  }
  try {
    root = Json::parse(json.begin(), json.end());
  } catch (const Json::exception& e) {
    error = source + ": not valid JSON (" + e.what() + ")";
    return nullptr;
  }
  // Only ClipFormatError is caught here, not the JSON library's exceptions, so the reader has to
  // test a value's type or presence before it takes it.
  try {
    return ClipReader{}.Read(root, source);
  } catch (const ClipFormatError& e) {
    error = source + ": " + (e.path.empty() ? "" : e.path + ": ") + e.what;
    return nullptr;
  }
}

std::shared_ptr<AnimationClip> LoadAnimationClipFile(const std::string& filePath, const std::string& source,
                                                     std::string& error) {
  std::string text, problem;
  if (!ReadInputFile(filePath, text, problem)) {
    error = source + ": cannot open the clip file '" + filePath + "': " + problem;
    return nullptr;
  }
  return ParseAnimationClip(text, source, error);
}

void RegisterClipLoader(AssetLibrary& assets) {
  // The player calls this before each clip load, so a repeat has to be cheap and leave the loader
  // in place.
  if (assets.HasLoader(AnimationClip::kAssetKind)) return;
  AssetLibrary* library = &assets;  // the loader lives inside the library it points at
  assets.RegisterLoader(AnimationClip::kAssetKind, [library](const std::string& path, std::string& error) {
    // The file is opened by its resolved path, while messages name the asset path. The cast to
    // void drops the type but keeps the ownership and the deleter; a failed load stays null.
    return std::static_pointer_cast<void>(LoadAnimationClipFile(library->Resolve(path), path, error));
  });
}

}  // namespace gf::engine
