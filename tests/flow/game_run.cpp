/*
 * Builds a headless engine around the game for one test, steps it, and reads its state back as
 * JSON. The constructor puts any stored settings and input script into a fresh temporary folder,
 * then runs the engine set-up, so a test checks ok() before it steps frames. Time moves only
 * through Frames and FramesUntilScene, in fixed steps of 1/60 s. Dump takes a snapshot, and the
 * static lookups search that snapshot rather than the live engine, so several checks can share one
 * moment.
 */
#include "tests/flow/game_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/data/state_dump.h"
#include "engine/services/settings_store.h"
#include "game/gatefire_setup.h"

namespace gf::game::testing {

namespace {

// Parameterized tests have a '/' in their names, which would split the folder name into nested
// folders, so it becomes '_'. The random suffix keeps runs of the same test apart, such as several
// runs inside one loop of cases.
std::filesystem::path MakeRunFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "run";
  for (char& c : name)
    if (c == '/') c = '_';
  std::random_device rd;
  auto folder = std::filesystem::temp_directory_path() / ("gf_flow_" + name + "_" + std::to_string(rd()));
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

GameRun::GameRun(GameRunDef def) : folder_(MakeRunFolder()) {
  engine::AppOptions options;
  options.headless = true;
  options.scene = def.scene;
  options.seed = def.seed;
  options.assetRoot = def.assetRoot;
  options.settingsPath = (folder_ / "settings.db").string();
  if (!def.storedSettings.empty()) {
    // This store lives only inside the block, so it is destroyed before SetUpEngine is given the
    // same path.
    engine::SettingsStore seed(engine::SettingsStoreDef{.path = options.settingsPath});
    for (const auto& [key, value] : def.storedSettings) seed.SetInt(key, value);
  }
  if (!def.script.empty()) {
    options.inputScript = (folder_ / "input.txt").string();
    // The stream closes at the end of the block, which flushes the script to disk before the
    // set-up gets its path.
    std::ofstream out(options.inputScript);
    for (const auto& line : def.script) out << line << "\n";
  }

  engine::EngineConfig config;
  config.seed = def.seed;
  config.assetRoot = def.assetRoot;
  config.echoLog = false;
  engine_ = std::make_unique<engine::Engine>(config);
  engine::AppHooks hooks;
  hooks.setUp = [](engine::Engine& e, const engine::AppOptions&) { SetUpGatefire(e); };
  ok_ = engine::SetUpEngine(*engine_, options, hooks, error_);
  // A set-up that fails without a message borrows the last log line, so that a test's `<<
  // run.error()` has something to print.
  if (!ok_ && error_.empty() && !engine_->log().lines().empty()) error_ = engine_->log().lines().back();
}

GameRun::~GameRun() {
  engine_.reset();  // closes the settings file before its folder goes
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void GameRun::Frames(int n) {
  for (int i = 0; i < n; ++i) engine_->RunFrame(1.f / 60.f);
}

// The scene is checked before each step, so a scene that is already active gives 0. The check
// after the loop covers a scene reached by the very last step, which gives `limit` rather than -1.
int GameRun::FramesUntilScene(int buildIndex, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (activeIndex() == buildIndex) return i;
    engine_->RunFrame(1.f / 60.f);
  }
  return activeIndex() == buildIndex ? limit : -1;
}

int GameRun::activeIndex() {
  return engine_->scenes().activeBuildIndex();
}

nlohmann::json GameRun::Dump() {
  return engine::MakeStateDump(*engine_);
}

nlohmann::json GameRun::ObjectIn(const nlohmann::json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return o;
  return nullptr;
}

// A missing object, a missing component and a missing field all come back as null, so a comparison
// with an expected value fails instead of throwing.
nlohmann::json GameRun::FieldIn(const nlohmann::json& dump, const std::string& path, const std::string& type,
                                const std::string& field) {
  const nlohmann::json o = ObjectIn(dump, path);
  if (o.is_null()) return nullptr;
  for (const auto& c : o["components"])
    if (c["type"] == type) return c["fields"].value(field, nlohmann::json());
  return nullptr;
}

std::vector<std::string> GameRun::Progressions(const nlohmann::json& dump) {
  std::vector<std::string> out;
  for (const auto& r : dump["analytics"])
    if (r["call"] == "progression")
      out.push_back(r["status"].get<std::string>() + " " + r["name"].get<std::string>());
  return out;
}

int32_t GameRun::Setting(const std::string& key, int32_t defaultValue) {
  auto* s = engine_->services().Get<engine::SettingsStore>();
  return s ? s->GetInt(key, defaultValue) : defaultValue;
}

}  // namespace gf::game::testing
