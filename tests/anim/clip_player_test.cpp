// Clips played by the animator's states: looping and clamped time, a triggered one-shot, blends on
// a float, events, missing children, and states with clips loaded through reflection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/clip_loader.h"
#include "engine/anim/register_anim_types.h"
#include "engine/core/math.h"
#include "tests/anim/animator_fixture.h"

namespace gf::engine::testing {

// Receives clip events by method name, as a gun or an enemy would.
class ClipEventLog : public Component {
  GF_COMPONENT(ClipEventLog)
 public:
  std::vector<std::string> calls;
  void RecoilEnded() { calls.push_back("RecoilEnded"); }
  void Tick() { calls.push_back("Tick"); }
  void Tock() { calls.push_back("Tock"); }
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
  }
};

// Clip events find their method by these strings, so they must match the names in the clips' JSON.
// 'Missing', used by one clip below, is left unregistered on purpose.
void ClipEventLog::Reflect(TypeBuilder<ClipEventLog>& t) {
  t.Method("RecoilEnded", &ClipEventLog::RecoilEnded);
  t.Method("Tick", &ClipEventLog::Tick);
  t.Method("Tock", &ClipEventLog::Tock);
}

namespace {

struct ClipScene : AnimScene {
  // Parses the JSON and stores the clip in the asset library under path, so a state can name it
  // without a file on disk. Call it before Define, which already takes length and loop from the
  // clip.
  void PutClip(const std::string& path, const std::string& json) {
    std::string error;
    auto clip = ParseAnimationClip(json, path, error);
    // A failed ASSERT returns from PutClip only. The test itself carries on, without the clip in
    // the library.
    ASSERT_NE(clip, nullptr) << error;
    engine.assets().Put(AnimationClip::kAssetKind, path, clip);
  }
  // An object with a child "Model", as a gun is built.
  SceneObject* MakeGun(const char* name) {
    SceneObject* gun = scene->CreateObject(name);
    scene->CreateObject("Model", gun);
    return gun;
  }
  // Counts lines that contain part, each once however often it occurs there. It is looser than
  // comparing whole lines, so a test can leave out the object's path.
  int LogLinesWith(const std::string& part) const {
    return static_cast<int>(std::count_if(
        log().begin(), log().end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
};

AnimatorState ClipState(std::string name, std::string clip,
                        std::vector<AnimatorTransition> transitions = {}) {
  // The 5 s length and the false loop flag are placeholders that a loaded clip replaces. The clips
  // here have other lengths, so a state still at 5 s shows that its clip was not applied.
  AnimatorState s = State(std::move(name), std::move(transitions), 5.f, false);
  s.clip = std::move(clip);
  return s;
}

// The position is relative to gun, which must have a child named "Model": the result of Find is
// used unchecked.
glm::vec3 ModelPosition(SceneObject* gun) {
  return gun->transform().Find("Model")->localPosition();
}

// Returns the turn about the y axis in degrees, the unit used by the clips' rotation keys.
float YawOf(const glm::quat& q) {
  return QuatToEuler(q).y;
}

TEST(ClipPlayer, LoopingClipsWrapAndOneShotClipsHoldTheirEnd) {
  struct Case {
    bool loop;
    float expectedX;
    float expectedNormalised;
  };
  // At 1.25 s the looping clip is 0.25 s into its second pass, so x is 0.25 while normalisedTime
  // keeps the completed cycle and reads 1.25. The one-shot clip holds its last key and reads 1 for
  // both.
  for (const Case& c : {Case{true, 0.25f, 1.25f}, Case{false, 1.f, 1.f}}) {
    ClipScene s;
    s.PutClip("clips/slide.json",
              std::string(R"({ "length": 1, "loop": )") + (c.loop ? "true" : "false") +
                  R"(, "tracks": [ { "path": "Model", "property": "localPosition", "keys": [
                                          { "time": 0, "value": [0, 0, 0] }, { "time": 1, "value": [1, 0, 0] } ] } ] })");
    SceneObject* gun = s.MakeGun("Gun");
    auto* anim = gun->Attach<Animator>();
    anim->Define({.states = {ClipState("Slide", "clips/slide.json")}});
    EXPECT_FLOAT_EQ(anim->currentState()->length, 1.f) << "the state's length comes from its clip";
    EXPECT_EQ(anim->currentState()->loop, c.loop) << "and so does its loop flag";
    s.Frames(4);  // 0.5 s
    EXPECT_NEAR(ModelPosition(gun).x, 0.5f, 1e-5f);
    s.Frames(6);  // 1.25 s
    EXPECT_NEAR(ModelPosition(gun).x, c.expectedX, 1e-5f) << (c.loop ? "looping" : "clamped");
    EXPECT_FLOAT_EQ(anim->normalisedTime(), c.expectedNormalised);
    // The streamed message is evaluated only when the check fails, and then the log has a line, so
    // front() is not called on an empty log.
    EXPECT_TRUE(s.log().empty()) << s.log().front();
  }
}

TEST(ClipPlayer, TriggeredOneShotPlaysOnceAndReturnsToThePreviousState) {
  ClipScene s;
  s.PutClip("clips/idle.json", R"({ "length": 1, "loop": true, "tracks": [
      { "path": "Model", "property": "localPosition", "keys": [ { "time": 0, "value": [0, 0, 0] } ] } ] })");
  // The last key is -0.1, not 0, so the pose at the end of the recoil differs from the idle pose.
  // That lets the test tell which of the two clips wrote the position last.
  s.PutClip("clips/recoil.json", R"({ "length": 0.25, "tracks": [
      { "path": "Model", "property": "localPosition", "keys": [
          { "time": 0, "value": [0, 0, 0] }, { "time": 0.125, "value": [0, 0, -0.5] }, { "time": 0.25, "value": [0, 0, -0.1] } ] } ],
      "events": [ { "time": 0.25, "method": "RecoilEnded" } ] })");
  SceneObject* gun = s.MakeGun("Gun");
  auto* events = gun->Attach<ClipEventLog>();
  auto* anim = gun->Attach<Animator>();
  std::vector<std::string> entered;
  // Added before Define so that entered also receives the first entry into Idle.
  anim->AddStateChangedListener([&](const StateChange& c) { entered.push_back(c.to.name); });
  anim->Define({.parameters = {TriggerParam("Shoot")},
                .states = {ClipState("Idle", "clips/idle.json", {OnTrigger("Shoot", "Shoot")}),
                           ClipState("Shoot", "clips/recoil.json", {AtEnd("Idle")})}});
  s.Frames(3);
  EXPECT_EQ(anim->currentStateName(), "Idle");

  anim->SetTrigger("Shoot");
  s.Frames(1);  // the trigger is taken; the recoil starts at its first pose
  EXPECT_EQ(anim->currentStateName(), "Shoot");
  EXPECT_NEAR(ModelPosition(gun).z, 0.f, 1e-5f);
  s.Frames(1);
  EXPECT_NEAR(ModelPosition(gun).z, -0.5f, 1e-5f) << "the recoil plays";
  EXPECT_TRUE(events->calls.empty());
  // At 0.25 s the clip reaches its end. The event set at exactly that time must still fire before
  // the state is left, and z must be idle's 0, not the recoil's -0.1, so the new state's pose is
  // applied in the same frame.
  s.Frames(1);  // the end: its last event, then back to idle at idle's pose
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_EQ(events->Count("RecoilEnded"), 1);
  EXPECT_NEAR(ModelPosition(gun).z, 0.f, 1e-5f);

  // Two more seconds, during which Idle loops. A trigger that had not been used up would start the
  // recoil again and show up in entered and in the event count.
  s.Frames(16);
  EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Shoot", "Idle"})) << "played once";
  EXPECT_EQ(events->Count("RecoilEnded"), 1);
  EXPECT_FALSE(anim->IsTriggerSet("Shoot"));

  anim->SetTrigger("Shoot");
  // One frame takes the trigger, two play the 0.25 s recoil to its end and back to Idle, and one
  // is to spare.
  s.Frames(4);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_EQ(events->Count("RecoilEnded"), 2) << "a second shot plays it again";
  EXPECT_TRUE(s.log().empty()) << s.log().front();
}

TEST(ClipPlayer, BlendMixesTwoClipsByTheFloat) {
  struct Case {
    float value, from, to;
    float expectedX, expectedYaw;
  };
  // The weight is (value - from) / (to - from), held to 0..1. 1.5 over 1..2 gives 0.5, so x is
  // halfway from 0 to 2 and yaw halfway from 0 to 90. -3 over 0..1 is held at 0 and 7 at 1.
  const Case cases[] = {
      {0.f, 0.f, 1.f, 0.f, 0.f},  {0.5f, 0.f, 1.f, 1.f, 45.f}, {1.f, 0.f, 1.f, 2.f, 90.f},
      {-3.f, 0.f, 1.f, 0.f, 0.f}, {7.f, 0.f, 1.f, 2.f, 90.f},                               // clamped to 0..1
      {1.f, 1.f, 2.f, 0.f, 0.f},  {1.5f, 1.f, 2.f, 1.f, 45.f}, {2.f, 1.f, 2.f, 2.f, 90.f},  // a 1..2 range
  };
  for (const Case& c : cases) {
    ClipScene s;
    s.PutClip("clips/back.json", R"({ "length": 1, "loop": true, "tracks": [
        { "path": "Model", "property": "localPosition", "keys": [ { "time": 0, "value": [0, 0, 0] } ] },
        { "path": "Model", "property": "localRotation", "keys": [ { "time": 0, "value": [0, 0, 0] } ] } ] })");
    s.PutClip("clips/aim.json", R"({ "length": 1, "loop": true, "tracks": [
        { "path": "Model", "property": "localPosition", "keys": [ { "time": 0, "value": [2, 0, 0] } ] },
        { "path": "Model", "property": "localRotation", "keys": [ { "time": 0, "value": [0, 90, 0] } ] },
        { "path": "Model", "property": "localScale", "keys": [ { "time": 0, "value": [3, 3, 3] } ] } ] })");
    SceneObject* enemy = s.MakeGun("Enemy");
    auto* anim = enemy->Attach<Animator>();
    AnimatorState blend = ClipState("Turn", "clips/back.json");
    blend.kind = AnimatorStateKind::Blend;
    // clip is what plays at blendFrom and blendClip what plays at blendTo; values between them mix
    // the two.
    blend.blendClip = "clips/aim.json";
    blend.blendParameter = "Blend";
    blend.blendFrom = c.from;
    blend.blendTo = c.to;
    anim->Define({.parameters = {FloatParam("Blend")}, .states = {blend}});
    anim->SetFloat("Blend", c.value);
    s.Frames(1);
    const Transform& model = *enemy->transform().Find("Model");
    const std::string where =
        "value " + std::to_string(c.value) + " over " + std::to_string(c.from) + ".." + std::to_string(c.to);
    EXPECT_NEAR(model.localPosition().x, c.expectedX, 1e-4f) << where;
    EXPECT_NEAR(YawOf(model.localRotation()), c.expectedYaw, 1e-2f) << where;
    // Only aim.json has a scale track. It has no partner to mix with, so it applies in full even
    // at weight 0, where the rest of the pose comes from back.json.
    EXPECT_NEAR(model.localScale().x, 3.f, 1e-5f) << "a track only one clip has plays whole: " << where;
    EXPECT_TRUE(s.log().empty()) << s.log().front();
  }
}

TEST(ClipPlayer, EventsFireOncePerPassWhateverTheFrameLength) {
  struct Case {
    float frame;
    int frames;
  };
  // Each case adds up to 1 s, twice the clip's length. The last one covers it in a single frame,
  // so one update has to fire the events of every pass it crosses, in order.
  for (const Case& c : {Case{0.125f, 8}, Case{0.25f, 4}, Case{1.f, 1}}) {
    ClipScene s;
    s.PutClip("clips/steps.json", R"({ "length": 0.5, "loop": true,
        "events": [ { "time": 0.25, "method": "Tock" }, { "time": 0, "method": "Tick" }, { "time": 0.4, "method": "Missing" } ] })");
    SceneObject* o = s.scene->CreateObject("Walker");
    auto* events = o->Attach<ClipEventLog>();
    o->Attach<Animator>()->Define({.states = {ClipState("Walk", "clips/steps.json")}});
    s.Frames(c.frames, c.frame);  // 1 s: two passes and the start of a third
    // Tick falls at 0, 0.5 and 1 s and Tock at 0.25 and 0.75 s. The file lists Tock first, so the
    // order also depends on the events being sorted by time.
    EXPECT_EQ(events->calls, (std::vector<std::string>{"Tick", "Tock", "Tick", "Tock", "Tick"}))
        << "frames of " << c.frame << " s";
    // The 'Missing' event comes up at 0.4 and again at 0.9 s, yet gives a single line.
    EXPECT_EQ(s.LogLinesWith("calls 'Missing', which no enabled component of this object has"), 1)
        << "an event with no receiver is reported once";
  }
}

TEST(ClipPlayer, MissingChildrenAreOneLinePerClipAndAnimator) {
  ClipScene s;
  s.PutClip("clips/reach.json", R"({ "length": 1, "tracks": [
      { "path": "Arm/Hand", "property": "localPosition", "keys": [ { "time": 0, "value": [0, 1, 0] } ] },
      { "path": "Ghost", "property": "localScale", "keys": [ { "time": 0, "value": [2, 2, 2] } ] },
      { "path": "Arm/Nope", "property": "localRotation", "keys": [ { "time": 0, "value": [0, 45, 0] } ] } ] })");
  std::vector<SceneObject*> hands;
  for (const char* name : {"First", "Second"}) {
    SceneObject* o = s.scene->CreateObject(name);
    // Builds Arm under the object and Hand under Arm, so 'Arm/Hand' resolves while 'Ghost' and
    // 'Arm/Nope' do not.
    hands.push_back(s.scene->CreateObject("Hand", s.scene->CreateObject("Arm", o)));
    o->Attach<Animator>()->Define({.states = {ClipState("Reach", "clips/reach.json"), State("Rest")}});
  }
  // Climbs from the hand to the top object, First, which holds the animator.
  auto* first = hands[0]->transform().root().object().Find<Animator>();
  for (int i = 0; i < 3; ++i) {  // re-entering the state resolves again but reports nothing new
    first->Play("Rest");
    first->Play("Reach");
    s.Frames(1);
  }
  // Both missing paths share one line, and First and Second each log their own. First's three
  // re-entries add nothing, which the next check confirms.
  EXPECT_EQ(s.LogLinesWith("clip 'clips/reach.json' animates 'Ghost', 'Arm/Nope', not found"), 2)
      << "one per animator";
  EXPECT_EQ(s.LogLinesWith("anim: /First: "), 1);
  EXPECT_NEAR(hands[0]->transform().localPosition().y, 1.f, 1e-5f)
      << "the children that are there still move";

  // The animator sits on First, so it outlives the hand. hands[0] must not be used from here on.
  s.scene->Destroy(*hands[0]);  // a bound child destroyed while its state plays is skipped
  s.Frames(3);
  EXPECT_EQ(first->currentStateName(), "Reach");
}

TEST(ClipPlayer, ClipsThatFailToLoadAreReportedAndThePlayGoesOn) {
  ClipScene s;
  SceneObject* gun = s.MakeGun("Gun");
  auto* anim = gun->Attach<Animator>();
  // The blend state carries three separate faults: a clip file that does not exist, no blendClip,
  // and a parameter that is a trigger. Each must be reported once without stopping the animator.
  AnimatorState blend = ClipState("Turn", "clips/missing.json");
  blend.kind = AnimatorStateKind::Blend;
  blend.blendParameter = "Speed";
  anim->Define(
      {.parameters = {TriggerParam("Speed")}, .states = {State("Idle", {AtEnd("Turn")}, 0.25f), blend}});
  // Idle lasts 0.25 s, so the second frame enters Turn and the other two play it with no clip.
  s.Frames(4);
  EXPECT_EQ(anim->currentStateName(), "Turn");
  EXPECT_EQ(
      s.LogLinesWith("anim: /Gun: state 'Turn' plays no clip: clips/missing.json: cannot open the clip file"),
      1);
  EXPECT_EQ(s.LogLinesWith("state 'Turn' is a blend but lacks its blendClip"), 1);
  EXPECT_EQ(s.LogLinesWith("state 'Turn' blends on 'Speed', which is not a float parameter"), 1);
  EXPECT_FLOAT_EQ(anim->currentState()->length, 5.f) << "a state without its clip keeps its own length";
}

// Writes one reflected field of a component or record, as a scene loader does.
template <class V>
void SetField(const std::vector<FieldInfo>& fields, void* owner, const char* name, V value) {
  // value is written through a pointer cast to V, with no conversion, so V must be the field's
  // exact type. That is why callers pass std::string("Blend") and 1.f instead of a bare literal or
  // an int.
  auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == name; });
  // Returns before the write below if the name is not found, since the end iterator must not be
  // dereferenced.
  ASSERT_NE(it, fields.end()) << "no reflected field " << name;
  *static_cast<V*>(it->address(owner)) = std::move(value);
}

// Adds one element to the reflected list named list, and returns its address with the record
// description needed to set its fields. list must name an existing list of records. Fill the
// element before appending another to the same list, as growing a vector may move its elements.
std::pair<void*, const RecordInfo*> AppendRecord(const std::vector<FieldInfo>& fields, void* owner,
                                                 const char* list) {
  auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == list; });
  void* vec = it->address(owner);
  // The old size is the new element's index: an empty list has n = 0, grows to 1 and returns
  // element 0.
  const size_t n = it->type->listSize(vec);
  it->type->listResize(vec, n + 1);
  return {it->type->listAt(vec, n), it->type->element->record()};
}

TEST(ClipPlayer, BlendStatesLoadFromSceneData) {
  // Must come before the lookup, which finds the Animator type by name in the registry.
  RegisterAnimTypes();
  const TypeInfo* type = TypeRegistry::Get().Find("Animator");
  ASSERT_NE(type, nullptr);
  ClipScene s;
  s.PutClip("clips/back.json", R"({ "length": 1, "loop": true, "tracks": [
      { "path": "Model", "property": "localPosition", "keys": [ { "time": 0, "value": [0, 0, 0] } ] } ] })");
  s.PutClip("clips/aim.json", R"({ "length": 2, "loop": true, "tracks": [
      { "path": "Model", "property": "localPosition", "keys": [ { "time": 0, "value": [4, 0, 0] } ] } ] })");

  // The new scene is given the same engine, so its animator finds the clips put into that engine's
  // asset library above.
  auto scene = std::make_unique<Scene>(&s.engine, "loaded");
  SceneObject* enemy = scene->CreateObjectForBuild("Enemy");
  scene->CreateObjectForBuild("Model", enemy);
  // Attached through its type description, not as Attach<Animator>(), so the animator gets its
  // data from reflected fields and Define is not called here.
  Component* c = enemy->Attach(*type);
  auto [param, paramInfo] = AppendRecord(type->fields, c, "parameters");
  SetField(paramInfo->fields, param, "name", std::string("Blend"));
  // The parameter's kind is not set, and the blend still accepts it, so a parameter is a float by
  // default.
  SetField(paramInfo->fields, param, "value", 1.5f);
  auto [state, stateInfo] = AppendRecord(type->fields, c, "states");
  SetField(stateInfo->fields, state, "name", std::string("Turn"));
  SetField(stateInfo->fields, state, "kind", AnimatorStateKind::Blend);
  SetField(stateInfo->fields, state, "clip", std::string("clips/back.json"));
  SetField(stateInfo->fields, state, "blendClip", std::string("clips/aim.json"));
  SetField(stateInfo->fields, state, "blendParameter", std::string("Blend"));
  SetField(stateInfo->fields, state, "blendFrom", 1.f);
  SetField(stateInfo->fields, state, "blendTo", 2.f);
  // The fields are filled in before this call, so the component has its data by the time the build
  // is finished.
  scene->FinishBuild(*enemy);
  // Ownership moves to the engine and the local scene is empty afterwards, so the checks below
  // reach the objects through activeScene().
  s.engine.scenes().ReplaceWith(std::move(scene));

  s.Frames(1);
  auto* anim = s.engine.activeScene()->FindComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  // The clips are 1 s and 2 s long, so 1 shows which of them sets the length.
  EXPECT_FLOAT_EQ(anim->currentState()->length, 1.f) << "a blend's timing comes from its first clip";
  SceneObject* model = s.engine.activeScene()->FindPath("/Enemy/Model");
  ASSERT_NE(model, nullptr);
  // 1.5 lies halfway over 1..2, so x is halfway from 0 to 4.
  EXPECT_NEAR(model->transform().localPosition().x, 2.f, 1e-4f);
  EXPECT_TRUE(s.log().empty()) << s.log().front();
}

}  // namespace
}  // namespace gf::engine::testing
