#pragma once
// Meshes made in code, centred on the origin, with uvs. Boxes, planes and cone/cylinder caps are
// flat-shaded; round surfaces have smooth normals.
#include "engine/render/mesh.h"

namespace gf::engine {

Mesh MakeBox(glm::vec3 size = glm::vec3(1.f));
// Around the y axis, from y = -height/2 to +height/2.
Mesh MakeCylinder(float radius = 0.5f, float height = 1.f, int segments = 24);
Mesh MakeCone(float radius = 0.5f, float height = 1.f, int segments = 24);
Mesh MakeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Total height includes both half-sphere ends.
Mesh MakeCapsule(float radius = 0.5f, float height = 2.f, int segments = 24, int rings = 8);
// In the xz plane facing +y.
Mesh MakePlane(glm::vec2 size = glm::vec2(10.f));
// In the xy plane facing -z (towards a camera that looks along +z).
Mesh MakeQuad(glm::vec2 size = glm::vec2(1.f));

}  // namespace gf::engine
