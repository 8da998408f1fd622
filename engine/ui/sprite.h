#pragma once
// A picture for UI images, loaded from a PNG under assets/ (asset kind "sprite").
#include <cstdint>
#include <string>
#include <vector>

namespace gf::engine {

struct Sprite {
  static constexpr const char* kAssetKind = "sprite";
  std::string path;
  int width = 0;   // pixels: the native size of an image showing it
  int height = 0;
};

}  // namespace gf::engine
