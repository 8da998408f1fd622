#pragma once
// The interleaved vertex the GL meshes and piece sets upload: position 3, normal 3, uv 2, colour 4.
// A mesh without uvs or colours gets (0, 0) and white, so every vertex has the same size.
#include <cstddef>
#include <vector>

#include "engine/render/mesh.h"

namespace gf::engine {

constexpr int kMeshFloatsPerVertex = 12;

inline void AppendMeshVertex(const Mesh& mesh, std::size_t v, std::vector<float>& out) {
  const glm::vec2 uv = mesh.uvs.empty() ? glm::vec2(0.f) : mesh.uvs[v];
  const glm::vec4 color = mesh.colors.empty() ? glm::vec4(1.f) : mesh.colors[v];
  const float f[kMeshFloatsPerVertex] = {mesh.positions[v].x,
                                         mesh.positions[v].y,
                                         mesh.positions[v].z,
                                         mesh.normals[v].x,
                                         mesh.normals[v].y,
                                         mesh.normals[v].z,
                                         uv.x,
                                         uv.y,
                                         color.r,
                                         color.g,
                                         color.b,
                                         color.a};
  out.insert(out.end(), f, f + kMeshFloatsPerVertex);
}

}  // namespace gf::engine
