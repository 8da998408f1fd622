#pragma once
// Shows a mesh on its object: a primitive made in code ("primitives/box", "primitives/cylinder",
// "primitives/sphere", "primitives/cone", "primitives/quad", "primitives/plane") or a mesh file
// ("meshes/NAME.mesh"), with a material file ("materials/NAME.json"). The object's transform scales
// the unit primitive. The draw glue reads these fields each frame; the component itself only
// answers the mesh's shape so colliders added at run time fit it.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/mesh_source.h"

namespace gf::engine {

class MeshRenderer : public Component, public MeshSource {
  GF_COMPONENT(MeshRenderer)
 public:
  std::string mesh;      // asset path
  std::string material;  // asset path; empty: the default look
  bool castShadows = true;

  // The shape of a primitive mesh; nullptr for mesh files (not read here) and unknown names.
  const MeshShape* GetMeshShape() const override;

 private:
  mutable std::string shapeFor_;  // the mesh path the cached shape was made for
  mutable std::unique_ptr<MeshShape> shape_;
};

// Makes the render module's component types loadable from scene files.
void RegisterRenderTypes();

}  // namespace gf::engine
