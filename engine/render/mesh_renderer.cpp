/*
 * Keeps active mesh renderers and suns in the live component lists and registers the render
 * component types.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/live_components.h"
#include "engine/render/mesh_batch.h"
#include "engine/render/sun_light.h"

namespace gf::engine {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("material", &MeshRenderer::material);
  // drawnInBatch is left out of these fields, since it holds per-frame state that the presenter
  // sets.
  t.Field("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::OnActivate() {
  JoinLiveComponents(*this);
}

void MeshRenderer::OnDeactivate() {
  LeaveLiveComponents(*this);
}

void SunLight::OnActivate() {
  JoinLiveComponents(*this);
}

void SunLight::OnDeactivate() {
  LeaveLiveComponents(*this);
}

void RegisterRenderTypes() {
  Register<MeshRenderer>();
  Register<SunLight>();
  Register<MeshBatch>();
}

}  // namespace gf::engine
