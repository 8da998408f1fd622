#pragma once
// Shows a mesh with a material at its object's placement (scaled by the object's scale). Its mesh
// is also the object's shape for colliders that fit themselves to it.
#include "engine/core/component.h"
#include "engine/core/mesh_source.h"
#include "engine/render/render_assets.h"

namespace gf::engine {

class MeshRenderer : public Component, public MeshSource {
  GF_COMPONENT(MeshRenderer)
 public:
  AssetRef<MeshAsset> mesh;
  AssetRef<MaterialAsset> material;
  bool castShadows = true;

  const MeshShape* GetMeshShape() const override { return mesh ? &mesh->shape : nullptr; }
  void SetMaterial(AssetRef<MaterialAsset> m) { material = std::move(m); }

  // Set by the presenter for the frame being filled: a MeshBatch draws this one.
  bool drawnInBatch = false;

 protected:  // live ones are listed (LiveComponents<MeshRenderer>) for the presenter
  void OnActivate() override;
  void OnDeactivate() override;
};

// Registers the render component types (mesh renderers, the sun) for scene files.
void RegisterRenderTypes();

}  // namespace gf::engine
