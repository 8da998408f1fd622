#pragma once
// Draws the mesh renderers at and below its object as one piece set: one buffer for all their
// meshes, each placed by its own object every frame, one draw per material, and the ones that are
// off (switched off, their objects inactive, destroyed) left out. Meant for a building's thousands
// of pieces, each its own mesh. The set is made from the renderers there when it is first drawn;
// renderers added later, and any whose mesh or material has changed since, draw on their own.
#include "engine/core/component.h"

namespace gf::engine {

class MeshBatch : public Component {
  GF_COMPONENT(MeshBatch)
 public:
 protected:  // live ones are listed (LiveComponents<MeshBatch>) for the presenter
  void OnActivate() override;
  void OnDeactivate() override;
};

}  // namespace gf::engine
