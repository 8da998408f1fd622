#pragma once
// The .gfpack format (docs/mesh-format.md): many flat-shaded polygon meshes in one compact binary
// file, such as every intact part and pre-cut piece of a generated building. A scene names one
// mesh of a pack as "meshes/NAME.gfpack#INDEX".
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_assets.h"
#include "engine/render/render_result.h"

namespace gf::engine {

// A mesh as the writer takes it: corner positions and polygon faces (corner indices, counter-
// clockwise seen from outside, each face convex and flat). Readers shade every face flat.
struct PolygonMesh {
  std::vector<glm::vec3> positions;
  std::vector<std::vector<uint16_t>> faces;
};

// The file's bytes. Empty string in `error` on success; meshes with more than 65,535 corners, a
// face of more than 255 corners or fewer than 3, or an index out of range are refused.
std::string WriteMeshPack(const std::vector<PolygonMesh>& meshes, std::string& error);

// Every mesh of the pack, in file order. Errors name `sourceName` and what is wrong.
RenderResult<std::vector<std::shared_ptr<MeshAsset>>> ParseMeshPack(std::string_view bytes,
                                                                    const std::string& sourceName);
RenderResult<std::vector<std::shared_ptr<MeshAsset>>> LoadMeshPackFile(const std::string& path,
                                                                       const std::string& sourceName);

}  // namespace gf::engine
