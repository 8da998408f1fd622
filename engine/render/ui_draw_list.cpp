/*
 * Cuts rectangles, soft-edged rounded rectangles and text into triangles held in shared arrays of
 * vertices, indices and commands. The shapes store their corners through Vertex and pass the
 * returned indices to Triangle, which extends the last command or opens a new one when the texture
 * changes. Call order is therefore draw order, and without a Clear new shapes are appended after
 * the old ones.
 */
#include "engine/render/ui_draw_list.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

namespace gf::engine {

glm::u8vec4 ToColor8(glm::vec4 color) {
  // Adding 0.5 before the truncating conversion rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128,
  // while 1 becomes 255.5 and still truncates to 255.
  const glm::vec4 c = glm::clamp(color, 0.f, 1.f) * 255.f + 0.5f;
  return glm::u8vec4(c);
}

void UiDrawList::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
}

std::uint32_t UiDrawList::Vertex(glm::vec2 position, glm::vec2 uv, glm::u8vec4 color) {
  vertices_.push_back({position, uv, color});
  return static_cast<std::uint32_t>(vertices_.size() - 1);
}

void UiDrawList::Triangle(TextureHandle texture, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  // Only the last command is compared, since merging into an earlier one would change the draw
  // order: textures A, B, A give three commands. A new command takes firstIndex from the index
  // count, so this must run before the insert.
  if (commands_.empty() || commands_.back().texture != texture)
    commands_.push_back({texture, static_cast<std::uint32_t>(indices_.size()), 0});
  indices_.insert(indices_.end(), {a, b, c});
  commands_.back().indexCount += 3;
}

void UiDrawList::AddRect(const ScreenRect& rect, glm::vec4 color, TextureHandle texture, glm::vec2 uvMin,
                         glm::vec2 uvMax) {
  AddFilledRect(rect, color, FillDef{}, texture, uvMin, uvMax);
}

void UiDrawList::AddFilledRect(const ScreenRect& rect, glm::vec4 color, const FillDef& fill,
                               TextureHandle texture, glm::vec2 uvMin, glm::vec2 uvMax) {
  const glm::u8vec4 c = ToColor8(color);
  // An empty fill or rect yields no triangles, and then no vertex or command is added either.
  const std::vector<FillVertex> triangles = BuildFillTriangles(rect, fill, uvMin, uvMax);
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const std::uint32_t a = Vertex(triangles[i].position, triangles[i].uv, c);
    const std::uint32_t b = Vertex(triangles[i + 1].position, triangles[i + 1].uv, c);
    const std::uint32_t d = Vertex(triangles[i + 2].position, triangles[i + 2].uv, c);
    Triangle(texture, a, b, d);
  }
}

void UiDrawList::AddRoundedRect(const ScreenRect& rect, float radius, glm::vec4 color, float feather) {
  const glm::vec2 size = rect.Size();
  if (size.x <= 0.f || size.y <= 0.f) return;
  // The solid part is inset by half the feather and the soft ring fades out to half beyond, so
  // the visible edge stays on the rect.
  const float halfFeather = std::max(feather, 0.f) * 0.5f;
  const float r = std::clamp(radius, halfFeather, std::min(size.x, size.y) * 0.5f);
  const glm::u8vec4 solid = ToColor8(color);
  // The same colour at zero alpha, so interpolation across the soft ring fades only the opacity
  // and does not darken the edge.
  const glm::u8vec4 clear(solid.r, solid.g, solid.b, 0);
  constexpr int kStepsPerCorner = 8;
  // Counter-clockwise from the top right, matching the quadrants of the angles below: corner 0
  // covers 0 to 90 degrees.
  const glm::vec2 centers[4] = {{rect.max.x - r, rect.max.y - r},
                                {rect.min.x + r, rect.max.y - r},
                                {rect.min.x + r, rect.min.y + r},
                                {rect.max.x - r, rect.min.y + r}};
  // Nine directions a corner, both ends included, make 36. The end of one corner and the start of
  // the next share an angle but not a centre, and the stretch between them forms the straight
  // side.
  std::vector<glm::vec2> directions;
  for (int corner = 0; corner < 4; ++corner)
    for (int s = 0; s <= kStepsPerCorner; ++s) {
      const float a = glm::half_pi<float>() * (corner + static_cast<float>(s) / kStepsPerCorner);
      directions.emplace_back(std::cos(a), std::sin(a));
    }
  const std::uint32_t middle = Vertex(rect.Center(), {0.5f, 0.5f}, solid);
  const std::uint32_t first = static_cast<std::uint32_t>(vertices_.size());
  const std::size_t n = directions.size();
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 c = centers[i / (kStepsPerCorner + 1)];
    Vertex(c + directions[i] * (r - halfFeather), {0.5f, 0.5f}, solid);
    Vertex(c + directions[i] * (r + halfFeather), {0.5f, 0.5f}, clear);
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Inner and outer vertices alternate, so i = 2 uses first + 4 and first + 5. The modulo joins
    // direction 35 back to 0 and closes the outline.
    const std::uint32_t inner = first + 2 * i, outer = inner + 1;
    const std::uint32_t nextInner = first + 2 * ((i + 1) % n), nextOuter = nextInner + 1;
    Triangle({}, middle, inner, nextInner);
    if (halfFeather > 0.f) {
      Triangle({}, inner, outer, nextOuter);
      Triangle({}, inner, nextOuter, nextInner);
    }
  }
}

void UiDrawList::AddText(const FontSet& fonts, std::string_view text, const TextStyle& style,
                         const ScreenRect& rect) {
  assert(fonts.regular.texture && fonts.bold.texture &&
         "put the font atlases on the renderer (Renderer::CreateTexture) before drawing text");
  const TextLayout layout = LayoutText(fonts, text, style, rect);
  for (const GlyphQuad& g : layout.glyphs) {
    const TextureHandle texture = fonts.Face(g.bold).texture;
    const glm::u8vec4 c = ToColor8(g.color);
    // The rect's y runs up while v runs down, so the bottom corners take uvMax.y and the top ones
    // uvMin.y.
    const std::uint32_t a = Vertex(g.rect.min, {g.uvMin.x, g.uvMax.y}, c);
    const std::uint32_t b = Vertex({g.rect.max.x, g.rect.min.y}, g.uvMax, c);
    const std::uint32_t d = Vertex(g.rect.max, {g.uvMax.x, g.uvMin.y}, c);
    const std::uint32_t e = Vertex({g.rect.min.x, g.rect.max.y}, g.uvMin, c);
    Triangle(texture, a, b, d);
    Triangle(texture, a, d, e);
  }
}

}  // namespace gf::engine
