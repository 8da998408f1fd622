#pragma once
// An RGBA8 picture in memory, rows from the top. Sprites, font atlases and screenshots.
#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/render/render_result.h"

namespace gf::engine {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4, row 0 is the top row

  static Bitmap Filled(int width, int height, glm::u8vec4 color);
  glm::u8vec4 At(int x, int y) const;  // y counts from the top
  void Set(int x, int y, glm::u8vec4 color);
};

RenderResult<Bitmap> LoadPngFile(const std::string& path);
// Empty string on success, else the error ("render: cannot write shot.png").
std::string SavePngFile(const Bitmap& image, const std::string& path);

}  // namespace gf::engine
