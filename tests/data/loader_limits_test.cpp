// What the loaders refuse, and the one line each refusal gives: numbers out of range, values the
// engine cannot use, asset paths out of the asset folder, input files that are not plain files or
// too large, nesting too deep, and more objects than a file may hold. Big inputs are made here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/input_file.h"
#include "engine/core/json_limits.h"
#include "engine/data/object_tree_builder.h"
#include "engine/physics/physics.h"
#include "tests/data/data_test_support.h"

namespace gf::engine::testing {
namespace {

struct BadFileLine {
  const char* file;  // under tests/scenes/bad
  const char* line;  // the whole error line
};

class LoaderRefuses : public ::testing::TestWithParam<BadFileLine> {};

TEST_P(LoaderRefuses, WithExactlyThisLine) {
  DataEngine d;
  RegisterPhysicsTypes();
  ASSERT_NE(d.Load("all_kinds.json"), nullptr) << d.LastLog();
  Scene* before = d.engine.activeScene();
  EXPECT_FALSE(d.engine.scenes().LoadScenePathNow(std::string("bad/") + GetParam().file));
  EXPECT_EQ(d.LastLog(), GetParam().line);
  EXPECT_EQ(d.engine.activeScene(), before) << "the running scene stays";
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoaderRefuses,
    ::testing::Values(
        BadFileLine{"huge_number.json",
                    "scene: bad/huge_number.json: bad JSON: line 1, column 44: number 1e400 is too large"},
        BadFileLine{"float_overflow.json",
                    "scene: bad/float_overflow.json: objects[0].position[0]: number 1e+39 is too large for a "
                    "32-bit float"},
        BadFileLine{"float_overflow_field.json",
                    "scene: bad/float_overflow_field.json: objects[0].components[0].speed: number -1e+300 is "
                    "too large for a 32-bit float"},
        BadFileLine{
            "negative_mass.json",
            "scene: bad/negative_mass.json: objects[0].components[0].mass: must be 0 or more, found -1"},
        BadFileLine{"negative_radius.json",
                    "scene: bad/negative_radius.json: objects[0].components[0].radius: must be 0 or more, "
                    "found -0.5"},
        BadFileLine{"negative_box_size.json",
                    "scene: bad/negative_box_size.json: objects[0].components[0].size[1]: must be 0 or more, "
                    "found -2"},
        BadFileLine{
            "enum_out_of_range.json",
            "scene: bad/enum_out_of_range.json: objects[0].components[0].mood: enum value 7 is out of "
            "range (0..2)"},
        BadFileLine{"layer_wraps.json",
                    "scene: bad/layer_wraps.json: objects[0].layer: expected a layer name or a number 0..31, "
                    "found number 4294967301"},
        BadFileLine{
            "template_outside_assets.json",
            "scene: ../../../../etc/passwd: an asset path may not leave the asset folder (\"..\") (used "
            "at bad/template_outside_assets.json: objects[0].template)"},
        BadFileLine{"template_absolute.json",
                    "scene: /etc/passwd: an asset path is relative to the asset folder, not an absolute path "
                    "(used at bad/template_absolute.json: objects[0].template)"},
        BadFileLine{"asset_outside_assets.json",
                    "scene: bad/asset_outside_assets.json: objects[0].components[0].prefab: "
                    "'templates/../../bad/x.json': an asset path may not leave the asset folder (\"..\")"}));

// A folder of its own for generated files, removed at the end.
class GeneratedFiles {
 public:
  GeneratedFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gf-limits-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~GeneratedFiles() { std::filesystem::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Children `levels` deep under one top-level object.
std::string NestedScene(size_t levels) {
  std::string text = "{\"objects\": [";
  for (size_t i = 0; i < levels; ++i) text += "{\"children\": [";
  text += "{}";
  for (size_t i = 0; i < levels; ++i) text += "]}";
  return text + "]}";
}

TEST(LoaderLimits, NestingBeyondTheLimitIsAnErrorAndWithinItLoads) {
  GeneratedFiles files;
  DataEngine d;
  // 100,000 deep overflowed the stack once; now it is refused at the first level too deep.
  const std::string deep = files.Write("deep.json", NestedScene(100'000));
  EXPECT_FALSE(d.engine.scenes().LoadScenePathNow(deep));
  // Levels: the file's object, "objects", then an object and its "children" per level.
  EXPECT_EQ(d.LastLog(), "scene: " + deep + ": bad JSON: line 1, column 1792: nested deeper than " +
                             std::to_string(kMaxJsonDepth) + " levels");

  const size_t fits = (kMaxJsonDepth - 3) / 2;  // the innermost {} is a level too
  const std::string nested = files.Write("nested.json", NestedScene(fits));
  ASSERT_TRUE(d.engine.scenes().LoadScenePathNow(nested)) << d.LastLog();
  EXPECT_EQ(d.engine.activeScene()->objectCount(), fits + 1);
}

std::string FlatScene(size_t objects) {
  std::string text = "{\"objects\": [";
  text.reserve(objects * 3 + 16);
  for (size_t i = 0; i < objects; ++i) text += i ? ",{}" : "{}";
  return text + "]}";
}

// 100,000 top-level objects load in well under a second (25 s when each was put at the front of a
// list, and a million never finished); a million are refused before anything is built.
TEST(LoaderLimits, ObjectsLoadInLinearTimeUpToTheLimitAndAMillionAreRefused) {
  GeneratedFiles files;
  DataEngine d;
  const std::string many = files.Write("many.json", FlatScene(100'000));
  ASSERT_TRUE(d.engine.scenes().LoadScenePathNow(many)) << d.LastLog();
  EXPECT_EQ(d.engine.activeScene()->objectCount(), 100'000u);

  const std::string million = files.Write("million.json", FlatScene(1'000'000));
  EXPECT_FALSE(d.engine.scenes().LoadScenePathNow(million));
  EXPECT_EQ(d.LastLog(),
            "scene: " + million + ": objects[0]: 1000000 objects, more than the 250000 a file may hold");
}

// Copies count too: a file of a few instances must not make millions of objects through templates.
TEST(LoaderLimits, TemplateCopiesCountTowardsTheObjectLimit) {
  GeneratedFiles files;
  DataEngine d;
  // templates/gun.json has more than one object; enough instances of it pass the limit.
  std::string text = "{\"objects\": [";
  for (size_t i = 0; i < ObjectTreeBuilder::kMaxObjects / 2 + 1; ++i)
    text += std::string(i ? "," : "") + "{\"template\": \"templates/gun.json\"}";
  const std::string scene = files.Write("copies.json", text + "]}");
  EXPECT_FALSE(d.engine.scenes().LoadScenePathNow(scene));
  EXPECT_NE(d.LastLog().find("the copies of templates make more than the 250000 objects a file may hold"),
            std::string::npos)
      << d.LastLog();
}

TEST(InputFiles, OnlyRegularFilesWithinTheSizeLimitAreRead) {
  GeneratedFiles files;
  const std::string pipe = files.PathOf("pipe.json");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string folder = files.PathOf("folder.json");
  std::filesystem::create_directory(folder);
  // Sparse: one byte over the limit without writing 64 MiB.
  const std::string big = files.PathOf("big.json");
  { std::ofstream(big) << ""; }
  std::filesystem::resize_file(big, kMaxInputFileBytes + 1);

  struct Case {
    std::string path, line;
  };
  const Case cases[] = {
      {pipe, "scene: " + pipe + ": not a regular file (a pipe)"},
      {folder, "scene: " + folder + ": not a regular file (a folder)"},
      {big, "scene: " + big + ": larger than the 64 MiB limit of input files"},
      {files.PathOf("missing.json"), "scene: " + files.PathOf("missing.json") + ": no such file"},
  };
  DataEngine d;
  for (const Case& c : cases) {
    EXPECT_FALSE(d.engine.scenes().LoadScenePathNow(c.path));  // a pipe must not block the game
    EXPECT_EQ(d.LastLog(), c.line);
  }

  std::string text, problem;
  const std::string exact = files.Write("exact.txt", "twelve bytes");
  EXPECT_TRUE(ReadInputFile(exact, text, problem, 12)) << problem;
  EXPECT_EQ(text, "twelve bytes");
  EXPECT_FALSE(ReadInputFile(exact, text, problem, 11));
  EXPECT_EQ(problem, "larger than the 11 bytes limit of input files");
}

}  // namespace
}  // namespace gf::engine::testing
