// Building a big scene a slice per frame, and the build list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/data/build_list.h"
#include "tests/data/data_test_support.h"

namespace gf::engine::testing {
namespace {

using nlohmann::json;

// A building of `pieces` pieces under one root, each with a component that references the root.
std::string WriteBigScene(int pieces) {
  json children = json::array();
  // Pieces fill layers of 10 by 10, a new layer every 100 pieces. The divisions are integer ones,
  // so piece 2999 sits at (9, 29, 9).
  for (int i = 0; i < pieces; ++i)
    children.push_back(
        {{"name", "Piece" + std::to_string(i)},
         {"position", {i % 10, i / 100, (i / 10) % 10}},
         {"components", {{{"type", "Partner"}, {"value", i}, {"back", {{"ref", "/Building"}}}}}}});
  json scene = {
      {"objects", {{{"name", "Building"}, {"components", {{{"type", "Probe"}}}}, {"children", children}}}}};
  const std::string path =
      (std::filesystem::temp_directory_path() / ("gf_big_scene_" + std::to_string(getpid()) + ".json"))
          .string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before its path is handed out.
  std::ofstream(path) << scene.dump();
  return path;
}

TEST(AsyncLoad, ProgressGrowsOverSeveralFramesAndTheOldSceneRunsUntilDone) {
  DataEngine d;
  const std::string big = WriteBigScene(3000);
  d.engine.scenes().SetBuildList({{"small", "all_kinds.json"}, {"big", big}});
  ASSERT_TRUE(d.engine.scenes().LoadSceneNow(0));
  Scene* small = d.engine.activeScene();

  auto load = d.engine.scenes().LoadSceneAsync(1);
  std::vector<float> seen;
  // The cap of 100 frames turns a load that never finishes into a failed ASSERT below instead of a
  // hung test.
  for (int frame = 0; frame < 100 && !load->isDone; ++frame) {
    d.engine.RunFrame(1.f / 60);
    // Checked again because RunFrame may just have finished the load, and from then on the active
    // scene is the new one.
    if (!load->isDone) {
      EXPECT_EQ(d.engine.activeScene(), small);
      seen.push_back(load->progress);
    }
  }
  ASSERT_TRUE(load->isDone);
  EXPECT_FALSE(load->failed);
  EXPECT_EQ(load->progress, 1.f);
  // Making 3,001 objects at 500 per slice takes 7 slices by itself, so 5 samples is a loose lower
  // bound.
  EXPECT_GE(seen.size(), 5u);  // 3,001 objects, 500 per slice, made then filled
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_LT(seen.back(), 1.f);

  Scene* s = d.engine.activeScene();
  EXPECT_EQ(s->buildIndex(), 1);
  EXPECT_EQ(s->objectCount(), 3001u);
  // The last child written: its value and back reference show that the end of the file was filled
  // in too.
  auto* last = ComponentAt<Partner>(*s, "/Building/Piece2999");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->value, 2999);
  EXPECT_EQ(last->back.get(), ComponentAt<Probe>(*s, "/Building"));
  std::remove(big.c_str());
}

TEST(BuildList, ReadsScenesInOrderAndRejectsBadEntries) {
  DataEngine d;
  std::string error;
  const std::string dir = std::filesystem::temp_directory_path().string();
  // The build list is named by a relative path below, so the asset root has to point at the folder
  // it is written to.
  d.engine.assets().SetRoot(dir);
  std::ofstream(dir + "/gf_build.json") << R"({"scenes": ["scenes/logo.json", "scenes/level_1.json"]})";
  ASSERT_TRUE(LoadBuildList(d.engine, "gf_build.json", error)) << error;
  ASSERT_EQ(d.engine.scenes().sceneCountInBuild(), 2);
  EXPECT_EQ(d.engine.scenes().buildList()[1].name, "level_1");
  EXPECT_EQ(d.engine.scenes().buildList()[1].path, "scenes/level_1.json");

  // Opening the stream again truncates the file, so this list replaces the first one. Its second
  // entry is a number, hence scenes[1] in the message.
  std::ofstream(dir + "/gf_build.json") << R"({"scenes": ["scenes/logo.json", 3]})";
  EXPECT_FALSE(LoadBuildList(d.engine, "gf_build.json", error));
  EXPECT_NE(error.find("gf_build.json: scenes[1]: expected a scene file path, found number 3"),
            std::string::npos)
      << error;
  std::remove((dir + "/gf_build.json").c_str());
}

}  // namespace
}  // namespace gf::engine::testing
