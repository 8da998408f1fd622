#pragma once
// Meshes and materials as shared assets of scene files ("mesh" and "material" kinds), loaded once
// per path. A renderer makes its GPU copies from them on first use.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/mesh_source.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace gf::engine {

class AssetLibrary;

// "primitives/box" (and cylinder, cone, sphere, capsule, plane, quad: unit sizes) or a mesh file
// "meshes/NAME.gfmesh", or one mesh of a pack "meshes/NAME.gfpack#INDEX" (mesh_pack.h).
struct MeshAsset {
  static constexpr const char* kAssetKind = "mesh";
  Mesh mesh;
  MeshShape shape;  // the same triangles, for colliders
};

// assets/materials/NAME.json: {"color": "#rrggbb[aa]" | [r,g,b,a], "emissive": [r,g,b],
// "texture": "sprites/x.png", "unlit": false, "castsShadow": true}; only "color" is required.
struct MaterialAsset {
  static constexpr const char* kAssetKind = "material";
  Material material;        // its texture handle stays empty: the renderer binds `texturePath`
  std::string texturePath;  // under assets/, or empty
  uint32_t version = 0;     // bumped by code that changes `material`, so renderers update their copy
};

std::shared_ptr<MeshAsset> MakeMeshAsset(Mesh mesh);
// Parses a material file's text; on failure returns nullptr and a one-line error naming `source`.
std::shared_ptr<MaterialAsset> ParseMaterialAsset(const std::string& text, const std::string& source,
                                                  std::string& error);
// Registers the "mesh" and "material" loaders.
void RegisterRenderAssetLoaders(AssetLibrary& assets);

}  // namespace gf::engine
