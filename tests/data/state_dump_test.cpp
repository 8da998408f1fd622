// The state dump, and the round trip scene file -> scene -> scene file -> scene.
#include "engine/data/state_dump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/data/value_writer.h"
#include "tests/data/data_test_support.h"

namespace gf::engine::testing {
namespace {

using nlohmann::json;

// Gives a pointer into the dump, so the dump has to outlive it, or nullptr when no object has that
// path. Each entry needs a "path" member, because the const operator[] of the JSON library must
// not be used with a missing key.
const json* FindObject(const json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

TEST(StateDump, ShowsObjectsComponentsFieldsLogAndExtraSections) {
  DataEngine d;
  ASSERT_NE(d.Load("all_kinds.json"), nullptr);
  // The name given to Add becomes a top-level key of the dump, holding what the callback returns.
  d.engine.services().Get<DumpSections>()->Add("settings", [](Engine&) { return json{{"LevelToLoad", 4}}; });
  // One frame of half a second gives frame 1 and time 0.5, a value that float and double both hold
  // exactly.
  d.engine.RunFrame(0.5f);
  // Written last before the dump, so that it is the final log entry.
  d.engine.log().Write("game: hello");
  const json dump = MakeStateDump(d.engine);

  EXPECT_EQ(dump["frame"], 1);
  EXPECT_DOUBLE_EQ(dump["time"].get<double>(), 0.5);
  EXPECT_EQ(dump["scene"]["name"], "AllKinds");
  EXPECT_EQ(dump["scene"]["index"], -1);  // loaded by path, not from the build
  EXPECT_EQ(dump["settings"]["LevelToLoad"], 4);
  EXPECT_EQ(dump["log"].back(), "game: hello");

  const json* child = FindObject(dump, "/Holder/Child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ((*child)["active"], false);
  EXPECT_EQ((*child)["activeInTree"], false);
  EXPECT_EQ((*child)["layer"], 5);
  // World position: parent at (1,2,3), turned 90 degrees about y, scaled 2; child 1 up.
  EXPECT_NEAR((*child)["position"][1].get<float>(), 4.f, 1e-4);

  const json* holder = FindObject(dump, "/Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ((*holder)["layerName"], "Glass");
  EXPECT_NEAR((*holder)["rotation"][1].get<float>(), 90.f, 1e-3);
  const json& probe = (*holder)["components"][0];
  EXPECT_EQ(probe["type"], "Probe");
  EXPECT_EQ(probe["enabled"], true);
  const json& f = probe["fields"];
  EXPECT_EQ(f["hiddenCounter"], 11);  // hidden fields too
  // Enums are dumped as their number, not their name.
  EXPECT_EQ(f["mood"], 2);
  // A reference to an object has only its path; one to a component also names the type.
  EXPECT_EQ(f["target"], (json{{"ref", "/Other"}}));
  EXPECT_EQ(f["partner"], (json{{"ref", "/Other"}, {"component", "Partner"}}));
  EXPECT_EQ(f["prefab"], "templates/plain.json");
  EXPECT_EQ(f["targets"][1], nullptr);
  EXPECT_EQ(f["slots"][0]["tags"], json::array({4, 5}));
  EXPECT_EQ(FindObject(dump, "/Other")->at("components")[1]["enabled"], false);
}

TEST(StateDump, WrittenSceneLoadsBackToTheSameState) {
  DataEngine d;
  ASSERT_NE(d.Load("templates.json"), nullptr);
  // Taken now, because loading the written file replaces this scene.
  const json first = DumpObjects(*d.engine.activeScene());
  const std::string written =
      (std::filesystem::temp_directory_path() / ("gf_round_trip_" + std::to_string(getpid()) + ".json"))
          .string();
  {
    // The block closes the stream, so the whole text is on disk before Load reads it.
    std::ofstream out(written);
    out << WriteSceneJson(*d.engine.activeScene()).dump(1);
  }
  ASSERT_NE(d.Load(written), nullptr) << d.LastLog();
  // Compares the objects only, not the scene's own name or index.
  EXPECT_EQ(DumpObjects(*d.engine.activeScene()), first);
  std::remove(written.c_str());
}

TEST(StateDump, PeriodicFilesAreNamedByFrame) {
  // The frame number goes in front of the extension, or at the end when there is none.
  EXPECT_EQ(PeriodicDumpPath("out/state.json", 60), "out/state.60.json");
  EXPECT_EQ(PeriodicDumpPath("state", 5), "state.5");
}

}  // namespace
}  // namespace gf::engine::testing
