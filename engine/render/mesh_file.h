#pragma once
// The .gfmesh text format (docs/mesh-format.md): what the level generator writes for building pieces.
#include <string>
#include <string_view>

#include "engine/render/mesh.h"
#include "engine/render/render_result.h"

namespace gf::engine {

// Errors name the file, the line and what was expected ("mesh: a.gfmesh:7: expected 6 numbers ...").
RenderResult<Mesh> LoadMeshFile(const std::string& path);
// `sourceName` only labels errors.
RenderResult<Mesh> ParseMeshText(std::string_view text, const std::string& sourceName);
std::string WriteMeshText(const Mesh& mesh);
// Empty string on success, else the error.
std::string SaveMeshFile(const Mesh& mesh, const std::string& path);

}  // namespace gf::engine
