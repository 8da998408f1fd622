/*
 * Teaches the asset library to turn a PNG path into a shared Sprite, or into an error text and
 * null.
 */
#include "engine/ui/sprite.h"

#include "engine/core/asset_library.h"

namespace gf::engine {

void RegisterSpriteLoader(AssetLibrary& assets) {
  // The loader holds `assets` by reference, so the library must still exist whenever the loader
  // runs.
  assets.RegisterLoader(Sprite::kAssetKind,
                        [&assets](const std::string& path, std::string& error) -> std::shared_ptr<void> {
                          auto loaded = LoadPngFile(assets.Resolve(path));
                          if (!loaded) {
                            error = "sprite: " + path + ": " + loaded.error();
                            return nullptr;
                          }
                          auto sprite = std::make_shared<Sprite>();
                          sprite->path = path;
                          // The dimensions are copied before the bitmap is moved out of `loaded`;
                          // keep this order.
                          sprite->width = loaded->width;
                          sprite->height = loaded->height;
                          sprite->bitmap = std::make_shared<const Bitmap>(std::move(loaded.value()));
                          return sprite;
                        });
}

}  // namespace gf::engine
