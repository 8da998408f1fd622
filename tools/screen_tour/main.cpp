// Plays through every screen of the game and saves a picture of each: the start screen, play with
// the counter and a hit showing, the win panel, the unlock panel counting up, the store presenting
// the gun it unlocked, the store open, the lose panel and the test panel.
//
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/release/screen_tour docs/images [--screen 1080x2520]
//
// Presses go through the engine's input as the window's would. The wins empty the level's enemy
// list and refresh it, as the last enemy's death does; the loss is LevelManager::LevelFailed, as
// the player's death does.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/app/window_run.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input_system.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/enemy_manager.h"
#include "game/flow/level_manager.h"
#include "game/gatefire_setup.h"
#include "game/ui/ui_manager.h"

namespace {

using namespace gf;

// A press this frame and its release the next, read by the UI in the same frame as by the game.
class Presses : public engine::EngineSystem {
 public:
  void PressAt(glm::vec2 p) {
    point_ = p;
    step_ = 1;
  }
  void OnBeginFrame(engine::Engine& e) override {
    if (step_ == 0) return;
    if (step_ == 1) e.input().PointerDown(point_);
    if (step_ == 2) e.input().PointerUp();
    step_ = step_ == 2 ? 0 : step_ + 1;
    if (auto* ui = e.GetSystem<engine::UiInputSystem>()) ui->OnBeginFrame(e);
  }

 private:
  glm::vec2 point_{0.f};
  int step_ = 0;
};

class Tour {
 public:
  engine::Engine& engine;
  engine::WindowSession& window;
  Presses& presses;
  std::filesystem::path folder;
  bool ok = true;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame(1.f / 60.f);
  }
  void Shot(const std::string& name) {
    engine::FrameDescription frame;
    window.presenter().Fill(engine, frame);
    const std::string path = (folder / name).string();
    const std::string error = engine::SaveScreenshot(window.renderer(), frame, engine.screenSize(), path);
    if (!error.empty()) {
      std::fprintf(stderr, "screen_tour: %s\n", error.c_str());
      ok = false;
      return;
    }
    std::printf("%s\n", path.c_str());
  }
  void Press(glm::vec2 p) {
    presses.PressAt(p);
    Frames(3);
  }
  void Press(const engine::Button* button) {
    if (button) Press(button->object().Find<engine::UiRect>()->ComputeScreenRect().Center());
  }
  bool UntilScene(int index) {
    for (int i = 0; i < 600 && engine.scenes().activeBuildIndex() != index; ++i) Frames(1);
    return engine.scenes().activeBuildIndex() == index;
  }
  glm::vec2 Middle() const { return glm::vec2(engine.screenSize()) * 0.5f; }
  static game::UIManager& Ui() { return *game::UIManager::instance; }
  static void Win() {
    game::EnemyManager::instance->enemyList.clear();
    game::EnemyManager::instance->RefreshEnemyList();
  }
};

bool ParseScreen(const std::string& text, glm::ivec2& out) {
  int w = 0, h = 0;
  if (std::sscanf(text.c_str(), "%dx%d", &w, &h) != 2 || w < 320 || h < 320) return false;
  out = {w, h};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: screen_tour OUT_DIR [--screen WxH]\n");
    return 2;
  }
  engine::AppOptions options;
  options.headless = true;
  options.scene = "3";
  if (argc == 4 && std::string(argv[2]) == "--screen" && !ParseScreen(argv[3], options.screen)) {
    std::fprintf(stderr, "screen_tour: --screen %s: expected WxH, each at least 320\n", argv[3]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const auto settingsFolder = std::filesystem::temp_directory_path() / "gf_screen_tour";
  std::filesystem::remove_all(settingsFolder, ec);
  std::filesystem::create_directories(settingsFolder, ec);
  options.settingsPath = (settingsFolder / "settings.db").string();
  {
    // Nine tenths of the way to the first locked gun: the first win unlocks it.
    engine::SettingsStore seed(engine::SettingsStoreDef{.path = options.settingsPath});
    seed.SetInt("HammerShotunlockPercentage", 90);
  }

  auto session = engine::WindowSession::Open(
      {.size = options.screen / 2, .hidden = true, .logicalSize = glm::vec2(options.screen)});
  if (!session) {
    std::fprintf(stderr, "screen_tour: %s\n", session.error().c_str());
    return 1;
  }
  engine::EngineConfig config;
  config.assetRoot = GF_ASSET_DIR;
  config.screenSize = options.screen;
  config.echoLog = false;
  engine::Engine engine(config);
  engine::AppHooks hooks;
  hooks.setUp = [](engine::Engine& e, const engine::AppOptions&) { game::SetUpGatefire(e); };
  std::string error;
  if (!engine::SetUpEngine(engine, options, hooks, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Presses* presses = engine.AddSystem(std::make_unique<Presses>());
  Tour tour{engine, *session.value(), *presses, folder};

  tour.Frames(30);
  tour.Shot("screen-start.png");

  tour.Press(tour.Middle());  // starts play and fires once
  tour.Frames(40);
  game::UIManager::instance->UpdateHitImageAlpha(0.45f);  // as a hit at 55 % health shows it
  tour.Shot("screen-play.png");

  game::UIManager::instance->UpdateHitImageAlpha(0.f);
  Tour::Win();
  tour.Frames(230);  // the panel drops in after 2 s, its button pops in by 3.5 s
  tour.Shot("screen-win.png");
  tour.Press(Tour::Ui().nextLevelButton());
  tour.Frames(55);
  tour.Shot("screen-unlock.png");

  if (!tour.UntilScene(2)) {
    std::fprintf(stderr, "screen_tour: the unlock did not open the store\n");
    return 1;
  }
  tour.Frames(140);  // rising and turning, the sparks of 1.5 s still falling
  tour.Shot("screen-store-presentation.png");
  tour.Frames(160);
  tour.Shot("screen-store.png");

  tour.Press(Tour::Ui().continueButton());
  if (!tour.UntilScene(4)) {
    std::fprintf(stderr, "screen_tour: the continue button did not load the next level\n");
    return 1;
  }
  tour.Frames(5);
  tour.Press(tour.Middle());
  game::LevelManager::instance->LevelFailed();
  tour.Frames(130);  // the panel drops in after 0.5 s, its button pops in by 2 s
  tour.Shot("screen-lose.png");

  tour.Press(Tour::Ui().restartButton());
  tour.Frames(5);
  tour.Press(Tour::Ui().testSwitchButton());
  tour.Frames(2);
  tour.Shot("screen-test-panel.png");
  std::filesystem::remove_all(settingsFolder, ec);
  return tour.ok ? 0 : 1;
}
