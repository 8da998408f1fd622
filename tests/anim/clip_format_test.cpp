// Clip files: sampling between keys, and the errors bad files give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/clip_loader.h"
#include "engine/core/asset_library.h"
#include "engine/core/math.h"

namespace gf::engine::testing {
namespace {

// A failed parse is recorded with its message but does not stop the test, and null is returned.
// Callers therefore assert on the result before they read tracks or events.
std::shared_ptr<AnimationClip> Parse(const std::string& json) {
  std::string error;
  auto clip = ParseAnimationClip(json, "clips/test.json", error);
  EXPECT_NE(clip, nullptr) << error;
  return clip;
}

// Gives the angle in degrees of the rotation that takes a to b. q and -q are the same rotation, so
// the sign of the dot product is dropped. Rounding can push the product just above 1, where acos
// gives NaN, hence the min. A dot product of 0 gives 2 x 90 = 180 degrees, the largest result.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  return glm::degrees(2.f *
                      std::acos(std::min(1.f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

TEST(ClipSampling, PositionsAreLinearBetweenKeysAndHeldOutside) {
  auto clip = Parse(R"({ "length": 3, "tracks": [ { "path": "Arm", "property": "localPosition", "keys": [
      { "time": 0.5, "value": [0, 0, 0] }, { "time": 1.5, "value": [2, 0, 0] }, { "time": 2, "value": [2, 4, -1] } ] } ] })");
  ASSERT_NE(clip, nullptr);
  const ClipTrack& track = clip->tracks.at(0);
  struct Case {
    float seconds;
    glm::vec3 expected;
  };
  // 1 s is halfway from the key at 0.5 s to the one at 1.5 s, so x is 1. 1.75 s is halfway through
  // the last span: y is 2 and z is -0.5. 0 s lies before the first key and 3 s after the last, so
  // those two get the nearest key's value.
  for (const Case& c :
       {Case{0.f, {0, 0, 0}}, Case{0.5f, {0, 0, 0}}, Case{1.f, {1, 0, 0}}, Case{1.5f, {2, 0, 0}},
        Case{1.75f, {2, 2, -0.5f}}, Case{2.f, {2, 4, -1}}, Case{3.f, {2, 4, -1}}}) {
    const glm::vec3 v = track.SampleVector(c.seconds);
    EXPECT_NEAR(glm::distance(v, c.expected), 0.f, 1e-5f)
        << "at " << c.seconds << " s: " << v.x << ", " << v.y << ", " << v.z;
  }
}

TEST(ClipSampling, RotationsSlerpTheEulerKeysTheShorterWay) {
  auto clip = Parse(R"({ "length": 2, "tracks": [ { "property": "localRotation", "keys": [
      { "time": 0, "value": [0, 0, 0] }, { "time": 1, "value": [0, 90, 0] }, { "time": 2, "value": [0, 270, 0] } ] } ] })");
  ASSERT_NE(clip, nullptr);
  const ClipTrack& track = clip->tracks.at(0);
  // The track in the file has no path, which is accepted and read as an empty one.
  EXPECT_EQ(track.path, "");
  struct Case {
    float seconds;
    float yaw;
  };
  // 90 -> 270 is half a turn; it passes 180. 0.25 s of the first span is a quarter of 90.
  for (const Case& c : {Case{0.f, 0.f}, Case{0.25f, 22.5f}, Case{0.5f, 45.f}, Case{1.f, 90.f},
                        Case{2.f, 270.f}, Case{5.f, 270.f}}) {
    // Rotations are compared by angle, not by component, because a quaternion and its negative
    // would differ in every number while turning an object the same way. The sample at 5 s lies
    // past the last key and holds 270.
    EXPECT_LT(AngleBetween(track.SampleRotation(c.seconds), EulerToQuat({0.f, c.yaw, 0.f})), 0.01f)
        << "at " << c.seconds;
  }
  // The two keys are 20 degrees apart through 0 and 340 the other way. Mixing the Euler numbers
  // directly would give 180 at the middle, half a turn from the expected 0.
  auto wrap = Parse(R"({ "length": 1, "tracks": [ { "property": "localRotation", "keys": [
      { "time": 0, "value": [0, 10, 0] }, { "time": 1, "value": [0, 350, 0] } ] } ] })");
  EXPECT_LT(AngleBetween(wrap->tracks[0].SampleRotation(0.5f), EulerToQuat({0.f, 0.f, 0.f})), 0.01f)
      << "10 to 350 degrees goes through 0, not 180";
}

TEST(ClipFormat, ReadsLengthLoopAndEventsInTimeOrder) {
  auto clip = Parse(R"({ "length": 0.5, "loop": true, "tracks": [],
      "events": [ { "time": 0.4, "method": "Late" }, { "time": 0.1, "method": "Early" } ] })");
  ASSERT_NE(clip, nullptr);
  EXPECT_FLOAT_EQ(clip->length, 0.5f);
  EXPECT_TRUE(clip->loop);
  ASSERT_EQ(clip->events.size(), 2u);
  // Early is second in the file but has the smaller time, 0.1 against 0.4, so the parser must have
  // sorted the events.
  EXPECT_EQ(clip->events[0].method, "Early");
  EXPECT_EQ(clip->source, "clips/test.json");
}

TEST(ClipFormat, BadFilesNameTheFileThePathAndTheFault) {
  // Stops right after "keys": so that a case can append its own key array and then close the
  // track, the list and the clip.
  const std::string track = R"("tracks": [ { "path": "Arm", "property": "localPosition", "keys": )";
  struct Case {
    std::string json;
    std::string expected;
  };
  // Each expected text is only a part of the message, made of the path to the faulty value and the
  // fault. Indexes count from 0, so keys[1] is the second key.
  const Case cases[] = {
      {R"({ "length": 1, )", "not valid JSON"},
      {R"([1, 2])", "a clip is a JSON object"},
      {R"({ "loop": true })", "length: missing"},
      {R"({ "length": 0 })", "length: must be more than 0"},
      {R"({ "length": "1" })", "length: expected a number"},
      {R"({ "length": 1, "loop": "yes" })", "loop: expected true or false"},
      {R"({ "length": 1, "lenght": 2 })", "lenght: unknown field"},
      {R"({ "length": 1, "tracks": {} })", "tracks: expected an array"},
      {R"({ "length": 1, "tracks": [ { "path": "Arm", "property": "position", "keys": [] } ] })",
       "tracks[0].property: 'position' is not a property"},
      {R"({ "length": 1, "tracks": [ { "path": "Arm", "keys": [] } ] })", "tracks[0].property: missing"},
      {R"({ "length": 1, "tracks": [ { "path": "/Arm", "property": "localScale", "keys": [] } ] })",
       "tracks[0].path: '/Arm' is not a child path"},
      {R"({ "length": 1, )" + track + "[] } ] }", "tracks[0].keys: empty"},
      {R"({ "length": 1, )" + track + R"([ { "time": 2, "value": [0, 0, 0] } ] } ] })",
       "tracks[0].keys[0].time: 2 is outside the clip (0 to 1 seconds)"},
      {R"({ "length": 1, )" + track +
           R"([ { "time": 0.5, "value": [0, 0, 0] }, { "time": 0.25, "value": [0, 0, 0] } ] } ] })",
       "tracks[0].keys[1].time: 0.25 is not after the previous key's time 0.5"},
      {R"({ "length": 1, )" + track + R"([ { "time": 0, "value": [0, 0] } ] } ] })",
       "tracks[0].keys[0].value: expected an array of 3 numbers"},
      {R"({ "length": 1, )" + track + R"([ { "time": 0, "value": [0, "up", 0] } ] } ] })",
       "tracks[0].keys[0].value[1]: expected a number"},
      {R"({ "length": 1, )" + track + R"([ { "time": 0 } ] } ] })", "tracks[0].keys[0].value: missing"},
      {R"({ "length": 1, "tracks": [ { "path": "Arm", "property": "localScale", "keys": [ { "time": 0, "value": [1, 1, 1] } ] },
                                      { "path": "Arm", "property": "localScale", "keys": [ { "time": 0, "value": [1, 1, 1] } ] } ] })",
       "tracks[1]: a second localScale track for 'Arm'"},
      {R"({ "length": 1, "events": [ { "time": 0.5 } ] })", "events[0].method: missing"},
      {R"({ "length": 1, "events": [ { "time": -1, "method": "Fire" } ] })",
       "events[0].time: -1 is outside the clip"},
      {R"({ "length": 1, "events": [ { "time": 0, "method": "" } ] })",
       "events[0].method: expected a method name"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case keeps one case's message from satisfying the checks of the
    // next.
    std::string error;
    EXPECT_EQ(ParseAnimationClip(c.json, "clips/bad.json", error), nullptr) << c.json;
    // rfind with position 0 can only match at the start, so this checks that the message begins
    // with the file name.
    EXPECT_EQ(error.rfind("clips/bad.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "expected '" << c.expected << "' in: " << error;
  }
}

TEST(ClipFormat, LoadsThroughTheAssetLibraryAndNamesAMissingFile) {
  AssetLibrary assets(std::string(GF_TEST_DIR) + "/../assets");
  // The loader must be registered before the first Load, as it is what lets the library read a
  // clip file.
  RegisterClipLoader(assets);
  std::string error;
  EXPECT_EQ(assets.Load<AnimationClip>("clips/no_such_clip.json", error), nullptr);
  EXPECT_NE(error.find("clips/no_such_clip.json: cannot open the clip file"), std::string::npos) << error;

  // The shipped examples stay valid.
  for (const char* path : {"clips/gun_recoil.json", "clips/gate_hit.json", "clips/enemy_idle.json",
                           "clips/enemy_aim.json", "clips/enemy_gun_shoot.json"}) {
    // Cleared so that a failure prints the message for this path and not the one left by an
    // earlier load.
    error.clear();
    auto clip = assets.Load<AnimationClip>(path, error);
    EXPECT_NE(clip, nullptr) << error;
    // This compares pointers, so the second Load must return the same clip object, not an equal
    // copy. Two failed loads would also compare equal, which is why the line above rules out null.
    EXPECT_EQ(assets.Load<AnimationClip>(path, error), clip) << "loaded once, then shared";
  }
}

}  // namespace
}  // namespace gf::engine::testing
