#pragma once
// A picture for UI images, loaded from a PNG under assets/ (asset kind "sprite").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/bitmap.h"

namespace gf::engine {

struct Sprite {
  static constexpr const char* kAssetKind = "sprite";
  std::string path;
  int width = 0;  // pixels: the native size of an image showing it
  int height = 0;
  std::shared_ptr<const Bitmap> bitmap;  // the pixels, for the renderer
};

class AssetLibrary;
// Registers the "sprite" loader: PNG files under assets/.
void RegisterSpriteLoader(AssetLibrary& assets);

}  // namespace gf::engine
