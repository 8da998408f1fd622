#pragma once
// What the UI draws this frame, already cut into triangles in logical pixels (y up). Filled in
// order, drawn in order after the 3D scene with alpha blending: later commands cover earlier ones.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

#include "engine/render/render_handles.h"
#include "engine/render/screen_rect.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_fill.h"

namespace gf::engine {

struct UiVertex {
  glm::vec2 position;
  glm::vec2 uv;  // (0,0) is the texture's top-left
  glm::u8vec4 color;
};

// A run of triangles sharing one texture (none: plain colour).
struct UiDrawCommand {
  TextureHandle texture;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

class UiDrawList {
 public:
  void Clear();
  void AddRect(const ScreenRect& rect, glm::vec4 color, TextureHandle texture = {},
               glm::vec2 uvMin = {0.f, 0.f}, glm::vec2 uvMax = {1.f, 1.f});
  // A partly filled image (bars, progress, radial timers).
  void AddFilledRect(const ScreenRect& rect, glm::vec4 color, const FillDef& fill, TextureHandle texture = {},
                     glm::vec2 uvMin = {0.f, 0.f}, glm::vec2 uvMax = {1.f, 1.f});
  // Rounded corners with a soft edge `feather` pixels wide; a large feather makes a drop shadow.
  void AddRoundedRect(const ScreenRect& rect, float radius, glm::vec4 color, float feather = 1.5f);
  // The fonts' atlases must be on the renderer (Font::texture set).
  void AddText(const FontSet& fonts, std::string_view text, const TextStyle& style, const ScreenRect& rect);

  const std::vector<UiVertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  const std::vector<UiDrawCommand>& Commands() const { return commands_; }
  std::size_t TriangleCount() const { return indices_.size() / 3; }

 private:
  std::uint32_t Vertex(glm::vec2 position, glm::vec2 uv, glm::u8vec4 color);
  void Triangle(TextureHandle texture, std::uint32_t a, std::uint32_t b, std::uint32_t c);

  std::vector<UiVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<UiDrawCommand> commands_;
};

glm::u8vec4 ToColor8(glm::vec4 color);

}  // namespace gf::engine
