#pragma once
// Text as a flat mesh for the 3D scene (signs, gate labels): the glyph quads of a layout in the
// local xy plane, x right and y up, facing -z (towards a camera that looks along +z), drawn with
// the font atlas as texture and the glyph colours as vertex colours.
#include <glm/vec2.hpp>

#include "engine/render/mesh.h"
#include "engine/render/text_layout.h"

namespace gf::engine {

// The glyphs of one face (bold or regular) of `layout`; the layout point `origin` lands at the
// mesh's (0, 0), and one layout pixel is `unitsPerPixel` mesh units. Empty when no glyph matches.
Mesh MakeTextMesh(const TextLayout& layout, bool bold, glm::vec2 origin, float unitsPerPixel);

}  // namespace gf::engine
