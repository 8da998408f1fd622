#include "engine/render/mesh_renderer.h"

#include "engine/core/reflection.h"
#include "engine/render/mesh_primitives.h"

namespace gf::engine {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("material", &MeshRenderer::material);
  t.Field("castShadows", &MeshRenderer::castShadows);
}

namespace {

bool MakePrimitive(const std::string& path, Mesh& out) {
  if (path == "primitives/box") out = MakeBox();
  else if (path == "primitives/cylinder") out = MakeCylinder();
  else if (path == "primitives/sphere") out = MakeSphere();
  else if (path == "primitives/cone") out = MakeCone();
  else if (path == "primitives/quad") out = MakeQuad();
  else if (path == "primitives/plane") out = MakePlane();
  else return false;
  return true;
}

}  // namespace

const MeshShape* MeshRenderer::GetMeshShape() const {
  // The field may be changed by code or data after a first query; remake the shape when it has.
  if (shape_ && shapeFor_ == mesh) return shape_.get();
  shape_.reset();
  shapeFor_ = mesh;
  Mesh made;
  if (!MakePrimitive(mesh, made)) return nullptr;
  made.RecomputeBounds();
  auto shape = std::make_unique<MeshShape>();
  shape->positions = made.positions;
  shape->indices = made.indices;
  shape->boundsMin = made.bounds.min;
  shape->boundsMax = made.bounds.max;
  shape_ = std::move(shape);
  return shape_.get();
}

void RegisterRenderTypes() { Register<MeshRenderer>(); }

}  // namespace gf::engine
