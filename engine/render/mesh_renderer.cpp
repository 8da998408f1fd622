#include "engine/render/mesh_renderer.h"

#include "engine/render/mesh_batch.h"
#include "engine/render/sun_light.h"

namespace gf::engine {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("material", &MeshRenderer::material);
  t.Field("castShadows", &MeshRenderer::castShadows);
}

void RegisterRenderTypes() {
  Register<MeshRenderer>();
  Register<SunLight>();
  Register<MeshBatch>();
}

}  // namespace gf::engine
