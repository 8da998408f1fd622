/*
 * Turns the glyphs of one face of a finished text layout into a flat triangle mesh. Each matching
 * glyph adds its own four corners and six indices, so neighbouring quads share no vertices.
 */
#include "engine/render/text_mesh.h"

namespace gf::engine {

Mesh MakeTextMesh(const TextLayout& layout, bool bold, glm::vec2 origin, float unitsPerPixel) {
  Mesh mesh;
  mesh.name = "text";
  for (const GlyphQuad& glyph : layout.glyphs) {
    if (glyph.bold != bold) continue;
    const glm::vec2 lo = (glyph.rect.min - origin) * unitsPerPixel;
    const glm::vec2 hi = (glyph.rect.max - origin) * unitsPerPixel;
    // Atlas coordinates have (0, 0) top-left; mesh uvs have v up.
    const glm::vec2 uvLo(glyph.uvMin.x, 1.f - glyph.uvMax.y);
    const glm::vec2 uvHi(glyph.uvMax.x, 1.f - glyph.uvMin.y);
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    const glm::vec3 corners[4] = {{lo.x, lo.y, 0.f}, {hi.x, lo.y, 0.f}, {hi.x, hi.y, 0.f}, {lo.x, hi.y, 0.f}};
    const glm::vec2 uvs[4] = {{uvLo.x, uvLo.y}, {uvHi.x, uvLo.y}, {uvHi.x, uvHi.y}, {uvLo.x, uvHi.y}};
    for (int i = 0; i < 4; ++i) {
      mesh.positions.push_back(corners[i]);
      mesh.normals.push_back({0.f, 0.f, -1.f});
      mesh.uvs.push_back(uvs[i]);
      mesh.colors.push_back(glyph.color);
    }
    // Two triangles per quad, offset by the corners already stored: the second matching glyph has
    // first = 4 and gets 4, 5, 6 and 4, 6, 7.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + i);
  }
  mesh.RecomputeBounds();
  return mesh;
}

}  // namespace gf::engine
