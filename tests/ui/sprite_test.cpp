// Sprites from PNG files and an image sized to its sprite's pixels.
#include "engine/ui/sprite.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/asset_library.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace gf::engine {
namespace {

// Writes one small PNG into a temporary folder and points a fresh engine's asset root at it. The
// process id in the folder name keeps test processes running side by side apart, and the
// destructor clears the folder for the next test.
struct SpriteFolder {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("gf_sprites_" + std::to_string(::getpid()));
  std::unique_ptr<Engine> engine;

  SpriteFolder() {
    std::filesystem::create_directories(root / "sprites");
    // Width and height differ so that swapping them would show; at 4 bytes a pixel this is 37 * 12
    // * 4 = 1776 bytes.
    Bitmap icon{.width = 37, .height = 12, .pixels = std::vector<std::uint8_t>(37 * 12 * 4, 255)};
    icon.pixels[0] = 10;  // the top-left pixel's red
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(SavePngFile(icon, (root / "sprites/icon.png").string()), "");
    engine = std::make_unique<Engine>(EngineConfig{.seed = 1, .assetRoot = root.string(), .echoLog = false});
    RegisterSpriteLoader(engine->assets());
    engine->scenes().ReplaceWith(std::make_unique<Scene>(engine.get(), "sprites"));
  }
  ~SpriteFolder() { std::filesystem::remove_all(root); }
};

TEST(Sprite, LoadsItsPixelsAndSizeAndAMissingFileIsNamed) {
  SpriteFolder f;
  std::string error;
  auto sprite = f.engine->assets().Load<Sprite>("sprites/icon.png", error);
  ASSERT_TRUE(sprite) << error;
  EXPECT_EQ(sprite->width, 37);
  EXPECT_EQ(sprite->height, 12);
  ASSERT_TRUE(sprite->bitmap);
  // The other pixels have 255 here, so a flipped image or swapped channels would fail.
  EXPECT_EQ(sprite->bitmap->At(0, 0).r, 10);

  EXPECT_FALSE(f.engine->assets().Load<Sprite>("sprites/none.png", error));
  EXPECT_NE(error.find("sprite: sprites/none.png"), std::string::npos) << error;
}

TEST(Sprite, NativeSizeFixesTheRectToTheSpritesPixelsEvenWhenItStretched) {
  SpriteFolder f;
  Scene& scene = *f.engine->activeScene();
  SceneObject* canvas = scene.CreateObject("Canvas");
  canvas->Attach<Canvas>();
  SceneObject* icon = scene.CreateObject("Icon", canvas);
  auto* rect = icon->Attach<UiRect>();
  rect->anchorMin = {0.f, 0.f};
  rect->anchorMax = {1.f, 1.f};  // stretched over the whole canvas
  rect->size = {0.f, 0.f};
  auto* image = icon->Attach<Image>();
  image->FitToSprite();
  EXPECT_EQ(rect->size, glm::vec2(0.f)) << "no sprite: nothing changes";

  std::string error;
  image->sprite.asset = f.engine->assets().Load<Sprite>("sprites/icon.png", error);
  ASSERT_TRUE(image->sprite) << error;
  image->FitToSprite();
  // Measured on screen and not through size, because with stretched anchors a size of 37 x 12
  // would be added to the canvas's own.
  EXPECT_EQ(rect->ComputeScreenRect().Size(), glm::vec2(37.f, 12.f));
}

}  // namespace
}  // namespace gf::engine
