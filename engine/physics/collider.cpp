/*
 * Connects collider components to the physics world: it tells the physics system when a collider
 * must be built, rebuilt or dropped, and describes the shape to build. Activation and MarkChanged
 * only queue the collider; DescribeShape then reads whatever the fields hold when it is called, so
 * several changes before that need no care about order. A material skips the queue and goes
 * straight to a collider alive in the world. Calls to the system are left out when System() gives
 * null.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/core/mesh_source.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"

namespace gf::engine {

namespace {
template <class T>
void ReflectColliderBase(TypeBuilder<T>& t) {
  t.Field("trigger", &Collider::trigger);
  t.Field("material", &Collider::material);
}

// Takes the first component, in the object's order, that gives a shape; a source returning null is
// passed over and the search goes on.
const MeshShape* MeshOf(const SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* source = dynamic_cast<const MeshSource*>(c.get()))
      if (const MeshShape* shape = source->GetMeshShape()) return shape;
  return nullptr;
}
}  // namespace

void PhysicsMaterial::Reflect(RecordBuilder<PhysicsMaterial>& t) {
  t.Field("friction", &PhysicsMaterial::friction);
  t.Field("bounce", &PhysicsMaterial::bounce);
}

PhysicsSystem* Collider::System() const {
  return PhysicsSystem::Of(engine());
}

void Collider::OnActivate() {
  if (PhysicsSystem* s = System()) s->QueueCollider(*this);
}

void Collider::OnDeactivate() {
  if (PhysicsSystem* s = System()) s->DeactivateCollider(*this);
}

// A collider kept with its switched-off body leaves the world with the component.
void Collider::OnDestroy() {
  if (PhysicsSystem* s = System()) s->RemoveCollider(*this);
}

// A collider that is not live is not queued; its new field values stay put and OnActivate queues
// it later.
void Collider::MarkChanged() {
  if (IsLive())
    if (PhysicsSystem* s = System()) s->QueueCollider(*this);
}

void Collider::SetTrigger(bool on) {
  trigger = on;
  MarkChanged();
}

// Needs no rebuild. With no world collider alive, only the field is set.
void Collider::SetMaterial(const PhysicsMaterial& m) {
  material = m;
  if (PhysicsSystem* s = System(); s && s->world().IsAlive(collider_)) s->world().SetMaterial(collider_, m);
}

RigidBody* Collider::attachedRigidBody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    // An object whose body is in the world keeps its rigid body on its transform: what the search
    // would give, unless that one is marked for destruction (the search skips it) or switched off.
    if (Component* kept = t->watchedBy(); kept && !kept->isDestroyed() && kept->IsLive())
      return static_cast<RigidBody*>(kept);
    // A body that is switched off does not end the walk: the next one up the parents can still
    // carry the collider.
    if (RigidBody* rb = t->object().Find<RigidBody>(); rb && rb->IsLive()) return rb;
  }
  return nullptr;
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  ReflectColliderBase(t);
  t.Field("center", &BoxCollider::center);
  t.Field("size", &BoxCollider::size, kNotNegative);
}

void BoxCollider::SetSize(const glm::vec3& s) {
  size = s;
  MarkChanged();
}

void BoxCollider::SetCenter(const glm::vec3& c) {
  center = c;
  MarkChanged();
}

// Overwrites both centre and size; without a mesh both stay as they were and nothing is queued.
bool BoxCollider::FitToMesh() {
  const MeshShape* mesh = MeshOf(object());
  if (!mesh) return false;
  center = mesh->boundsCenter();
  size = mesh->boundsSize();
  MarkChanged();
  return true;
}

// A size of (-2, 1, 1) is built as (2, 1, 1), but one zero edge, as in (2, 0, 2), gives false.
bool BoxCollider::DescribeShape(ColliderDef& def) const {
  def.shape = ShapeKind::Box;
  def.center = center;
  def.size = glm::abs(size);
  return def.size.x > 0.f && def.size.y > 0.f && def.size.z > 0.f;
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  ReflectColliderBase(t);
  t.Field("center", &SphereCollider::center);
  t.Field("radius", &SphereCollider::radius, kNotNegative);
}

// Unlike a box's size, a negative radius is not turned positive: it gives false, as zero does.
bool SphereCollider::DescribeShape(ColliderDef& def) const {
  def.shape = ShapeKind::Sphere;
  def.center = center;
  def.radius = radius;
  return radius > 0.f;
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  ReflectColliderBase(t);
  t.Field("convex", &MeshCollider::convex);
}

void MeshCollider::SetConvex(bool c) {
  convex = c;
  MarkChanged();
}

// Repeats the tests of DescribeShape in the same order, so a change to one belongs in both.
std::string MeshCollider::ShapeProblem() const {
  const MeshShape* mesh = MeshOf(object());
  if (!mesh) return "mesh collider has no mesh to take its shape from";
  if (mesh->positions.size() < 4)
    return "mesh collider's mesh has " + std::to_string(mesh->positions.size()) +
           " points; it needs at least 4";
  if (!convex && mesh->indices.size() < 3) return "mesh collider's mesh has no triangles";
  return {};
}

bool MeshCollider::DescribeShape(ColliderDef& def) const {
  const MeshShape* mesh = MeshOf(object());
  if (!mesh || mesh->positions.size() < 4) return false;
  def.shape = convex ? ShapeKind::ConvexHull : ShapeKind::TriangleMesh;
  def.points = mesh->positions;
  if (!convex) def.indices = mesh->indices;
  // Four points with two indices pass as a convex hull but fail as a triangle mesh.
  return convex || def.indices.size() >= 3;
}

}  // namespace gf::engine
