#include "engine/render/mesh_batch.h"

#include "engine/core/scene.h"

namespace gf::engine {

namespace {
struct LiveMeshBatches {
  std::vector<MeshBatch*> list;
};
}  // namespace

void MeshBatch::Reflect(TypeBuilder<MeshBatch>&) {}

const std::vector<MeshBatch*>& MeshBatch::LiveIn(const Scene& scene) {
  return scene.Local<LiveMeshBatches>().list;
}

void MeshBatch::OnActivate() {
  scene().Local<LiveMeshBatches>().list.push_back(this);
}

void MeshBatch::OnDeactivate() {
  std::erase(scene().Local<LiveMeshBatches>().list, this);
}

}  // namespace gf::engine
