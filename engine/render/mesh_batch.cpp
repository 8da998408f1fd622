/*
 * Lists the component among the live ones of its type from activation until deactivation.
 */
#include "engine/render/mesh_batch.h"

#include "engine/core/live_components.h"

namespace gf::engine {

void MeshBatch::Reflect(TypeBuilder<MeshBatch>&) {}

void MeshBatch::OnActivate() {
  JoinLiveComponents(*this);
}

void MeshBatch::OnDeactivate() {
  LeaveLiveComponents(*this);
}

}  // namespace gf::engine
