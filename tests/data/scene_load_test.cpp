// Scene files: every field kind, placement, layers, references, and the messages of bad files.
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/data/object_template.h"
#include "tests/data/data_test_support.h"

namespace gf::engine::testing {
namespace {

// Absolute distance, used for positions and for angles in degrees alike. It absorbs the rounding
// of a trip through a quaternion: 90.00005 passes for 90, 90.001 does not.
bool Near(const glm::vec3& a, const glm::vec3& b) {
  return glm::length(a - b) < 1e-4f;
}

// Reads one file that holds every field kind and compares the result with the values written in
// it. The dump tests load the same all_kinds.json, so changing that file affects both.
TEST(SceneLoad, ReadsEveryFieldKindAndPlacement) {
  DataEngine d;
  Scene* s = d.Load("all_kinds.json");
  ASSERT_NE(s, nullptr) << d.LastLog();
  EXPECT_EQ(s->name(), "AllKinds");

  SceneObject* holder = s->FindPath("/Holder");
  SceneObject* child = s->FindPath("/Holder/Child");
  SceneObject* other = s->FindPath("/Other");
  // Stops the test if a path is not found, since everything below reads through these pointers.
  ASSERT_TRUE(holder && child && other);
  EXPECT_EQ(holder->layer(), 8);  // "Glass" from tests/scenes/layers.json
  EXPECT_EQ(child->layer(), 5);
  EXPECT_FALSE(child->IsActive());
  EXPECT_TRUE(Near(holder->transform().localPosition(), {1, 2, 3}));
  EXPECT_TRUE(Near(holder->transform().localEulerDegrees(), {0, 90, 0}));
  EXPECT_TRUE(Near(holder->transform().localScale(), {2, 2, 2}));

  auto* p = holder->Find<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, -7);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->label, "gun");
  EXPECT_EQ(p->mood, Mood::Cross);
  EXPECT_EQ(p->size, glm::vec2(3, 4));
  EXPECT_EQ(p->offset, glm::vec3(1, -2, 0.5f));
  // An alpha of 128 out of 255 is about 0.502, not 0.5, so this tells a channel given as a byte
  // from one given as a fraction, as in shade below.
  EXPECT_EQ(p->tint, Color(1, 0, 0, 128.f / 255.f));
  EXPECT_EQ(p->shade, Color(0, 0.5f, 1, 1));
  // Compared as angles, because a quaternion and its negation stand for the same turn but differ
  // in all their components.
  EXPECT_TRUE(Near(QuatToEuler(p->turn), {0, 90, 0}));
  EXPECT_EQ(p->steps, (std::vector<float>{0.5f, 1.f, 1.5f}));
  // The size is asserted first because the lines below index into the list.
  ASSERT_EQ(p->slots.size(), 2u);
  EXPECT_EQ(p->slots[0].count, 1);
  EXPECT_FLOAT_EQ(p->slots[0].weight, 0.25f);
  EXPECT_EQ(p->slots[0].target.get(), other);
  EXPECT_EQ(p->slots[0].tags, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(p->slots[1].count, 2);
  // An empty reference is valid and loads as null; it is not reported as a broken one.
  EXPECT_EQ(p->slots[1].target.get(), nullptr);
  EXPECT_EQ(p->main.count, 9);
  EXPECT_EQ(p->main.target.get(), child);  // an inactive object is still a valid target
  EXPECT_EQ(p->target.get(), other);       // a reference to an object written after this one
  ASSERT_EQ(p->targets.size(), 3u);
  EXPECT_EQ(p->targets[0].get(), holder);
  // A null entry keeps its place in the list, so the entries after it do not move up.
  EXPECT_EQ(p->targets[1].get(), nullptr);
  EXPECT_EQ(p->targets[2].get(), child);
  EXPECT_EQ(p->partner.get(), other->Find<Partner>());
  // A template field holds both the path as written and the loaded asset, whose root is the
  // prototype object.
  ASSERT_TRUE(p->prefab);
  EXPECT_EQ(p->prefab.path, "templates/plain.json");
  EXPECT_EQ(p->prefab->root().name(), "Plain");
  EXPECT_EQ(p->hiddenCounter, 11);

  auto* partner = other->Find<Partner>();
  EXPECT_EQ(partner->value, 3);
  EXPECT_EQ(partner->back.get(), p);  // {"ref"} without "component": the first component that fits
  auto* disabled = other->Find<Probe>();
  EXPECT_FALSE(disabled->enabled());
  // The component is disabled in the file, so its enable hook must not have run, not even for a
  // moment during loading.
  EXPECT_EQ(disabled->enabledTimes, 0);
  // The same template path is one shared asset.
  EXPECT_EQ(disabled->prefab.asset, p->prefab.asset);
}

TEST(SceneLoad, HooksRunOnceAfterTheWholeSceneIsBuilt) {
  DataEngine d;
  Scene* s = d.Load("all_kinds.json");
  ASSERT_NE(s, nullptr);
  auto* p = ComponentAt<Probe>(*s, "/Holder");
  // Exactly 1, so a hook that is skipped and one that runs twice both fail. No RunFrame is called
  // here: loading the scene by itself also brings the start hook.
  EXPECT_EQ(p->created, 1);
  EXPECT_EQ(p->enabledTimes, 1);
  EXPECT_EQ(p->started, 1);
  // The template's prototype never runs.
  EXPECT_EQ(p->prefab->holder().state(), Scene::State::Building);
}

// One broken scene file under tests/scenes/bad and the pieces of text its error must contain.
// Checking pieces leaves the wording around them free to change.
struct BadFile {
  const char* file;
  std::vector<const char*> parts;  // every part must appear in the one error line
};

class SceneLoadErrors : public ::testing::TestWithParam<BadFile> {};

// A failed load must leave one line in the log that says where and what, and must not touch the
// scene that is running.
TEST_P(SceneLoadErrors, NameTheFileThePlaceAndWhatIsWrong) {
  DataEngine d;
  // A good scene goes in first, so that there is something for the failed load to leave alone.
  ASSERT_NE(d.Load("all_kinds.json"), nullptr);
  Scene* before = d.engine.activeScene();
  const BadFile& bad = GetParam();
  EXPECT_FALSE(d.engine.scenes().LoadScenePathNow(std::string("bad/") + bad.file));
  // The running scene stays as it was.
  EXPECT_EQ(d.engine.activeScene(), before);
  // The same pointer alone would not show this: the scene could still be active but already shut
  // down.
  EXPECT_TRUE(before->isLive());
  // Only the last log line is read, so the complete message has to be in it, without a line break.
  const std::string line = d.LastLog();
  EXPECT_EQ(line.find('\n'), std::string::npos);
  for (const char* part : bad.parts)
    EXPECT_NE(line.find(part), std::string::npos) << "missing '" << part << "' in: " << line;
}

// Places are written as a path with indexes from 0, so objects[1].children[0] is the first child
// of the second object. An error inside a template names the template file and then, after "used
// at", the place that asked for it. An override key with a slash is quoted in brackets, a plain
// one follows a dot. The misspelled member names are part of the bad input and must be repeated as
// they stand.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneLoadErrors,
    ::testing::Values(
        BadFile{
            "unknown_type.json",
            {"bad/unknown_type.json: objects[0].components[0].type", "unknown component type 'NoSuchThing'"}},
        BadFile{"unknown_field.json",
                {"objects[1].children[0].components[1].speedy", "unknown field of Probe", "speed"}},
        BadFile{"wrong_kind.json", {"objects[0].components[0].count", "expected integer", "string \"ten\""}},
        BadFile{"float_for_int.json", {"count", "expected integer", "number 1.5"}},
        BadFile{"bad_colour.json", {"components[0].tint", "#rrggbb", "string \"#12345\""}},
        BadFile{"broken_ref.json",
                {"objects[0].components[0].slots[1].target", "broken reference '/A/Missing'",
                 "no object 'Missing' under /A"}},
        BadFile{"missing_component.json", {"partner", "'/A' has no Partner component"}},
        BadFile{"wrong_component.json", {"partner", "Probe on '/A' does not fit", "reference to Partner"}},
        BadFile{"missing_template.json",
                {"templates/nope.json: no such file",
                 "used at bad/missing_template.json: objects[0].children[0].template"}},
        BadFile{
            "self_template.json",
            {"includes itself", "templates/self_a.json -> templates/self_b.json -> templates/self_a.json"}},
        BadFile{"bad_template.json",
                {"templates/bad_field.json: object.components[0].valeu", "unknown field of Partner",
                 "used at bad/bad_template.json: objects[0].template"}},
        BadFile{"bad_override_path.json",
                {"objects[0].overrides[\"Barrel/Nozzle\"]", "no object 'Nozzle' under 'Barrel'"}},
        BadFile{"bad_override_component.json",
                {"overrides.Barrel.components.Probe", "'Barrel' has no Probe component"}},
        BadFile{"unknown_layer.json", {"objects[0].layer", "unknown layer name \"Nowhere\""}},
        BadFile{"unknown_member.json", {"objects[0].positon", "unknown member of an object", "position"}},
        BadFile{"short_position.json", {"objects[0].position", "expected [x, y, z]", "an array of 2"}},
        BadFile{"bad_json.json", {"bad/bad_json.json: bad JSON", "line 3, column"}},
        BadFile{"unknown_top.json", {"objets", "unknown member of a scene file"}},
        BadFile{"no_such_scene.json", {"bad/no_such_scene.json: no such file"}}));

}  // namespace
}  // namespace gf::engine::testing
