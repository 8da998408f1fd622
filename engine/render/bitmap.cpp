/*
 * Holds tightly packed RGBA8 pixels and moves them to and from PNG files through the stb image
 * libraries. Loading always yields four channels, so indexing and saving share one layout of four
 * bytes a pixel.
 */
#include "engine/render/bitmap.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cassert>
#include <cstring>

namespace gf::engine {

Bitmap Bitmap::Filled(int width, int height, glm::u8vec4 color) {
  Bitmap image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], &color, 4);
  return image;
}

glm::u8vec4 Bitmap::At(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < width && y < height && "pixel outside the image");
  // Widened before multiplying so a big image cannot overflow int. With width 4, pixel (1, 2)
  // starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Bitmap::Set(int x, int y, glm::u8vec4 color) {
  assert(x >= 0 && y >= 0 && x < width && y < height && "pixel outside the image");
  std::memcpy(&pixels[(static_cast<std::size_t>(y) * width + x) * 4], &color, 4);
}

RenderResult<Bitmap> LoadPngFile(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb convert to RGBA; channels receives the file's own count, which is not
  // used here.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    return RenderResult<Bitmap>::Fail("render: cannot load image " + path + ": " + stbi_failure_reason());
  }
  Bitmap image;
  image.width = w;
  image.height = h;
  image.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return RenderResult<Bitmap>::Ok(std::move(image));
}

std::string SavePngFile(const Bitmap& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) return "render: cannot write " + path + ": the image is empty";
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4))
    return "render: cannot write " + path;
  return {};
}

}  // namespace gf::engine
