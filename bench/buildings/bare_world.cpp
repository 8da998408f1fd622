/*
 * Builds a plain Bullet world out of an engine scene so that its steps can be timed beside the
 * engine's own. The constructor walks the active tree, turns each live collider it can shape into
 * a static body, and records which body belongs to which collider. MakeKinematic and MakeDynamic
 * look bodies up in that record, change their kind and put them back in the world. Step first
 * moves the kinematic bodies to their colliders' present poses, then advances Bullet once. The
 * scene's colliders are held by raw pointer and read again in Step, so the scene must outlive any
 * stepping of kinematic bodies.
 */
#include "bench/buildings/bare_world.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <unordered_map>

#include "engine/core/mesh_source.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace gf::bench {

namespace {

btVector3 Bt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}

// Takes the first mesh source on the object that has a shape to give; sources returning null are
// passed over. Null means that no component here supplies a mesh.
const engine::MeshShape* MeshOf(const engine::SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* source = dynamic_cast<const engine::MeshSource*>(c.get()))
      if (const engine::MeshShape* shape = source->GetMeshShape()) return shape;
  return nullptr;
}

// Depth first, parents before children. An inactive object ends the descent, so nothing below it
// is collected even if a child is switched on itself.
void Walk(const engine::SceneObject& o, std::vector<const engine::Collider*>& out) {
  if (!o.IsActiveInTree()) return;
  for (const auto& c : o.components())
    if (auto* collider = dynamic_cast<const engine::Collider*>(c.get()); collider && collider->IsLive())
      out.push_back(collider);
  for (const engine::Transform* child : o.transform().children()) Walk(child->object(), out);
}

}  // namespace

// Bullet keeps raw pointers between these members, so the order of declaration matters: the world
// is built after the dispatcher, broadphase and solver it is given, and is destroyed before them.
struct BareWorld::Impl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshes;
  // The vertex arrays given to Bullet point into the inner vectors' buffers. Growing the outer
  // vector moves the inner ones but leaves their buffers where they are; resizing an inner vector
  // after its shape is built would leave Bullet with a stale pointer.
  std::vector<std::vector<btVector3>> meshPoints;
  std::vector<std::vector<int>> meshIndices;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::unordered_map<const engine::Collider*, btRigidBody*> byCollider;
  struct Follower {
    const engine::Collider* collider;
    btRigidBody* body;
  };
  std::vector<Follower> kinematic;
  std::unordered_map<const engine::Collider*, btVector3> offsets;  // shape centre in the collider's frame

  // The shape's centre need not be the collider's origin, so the offset is turned with the pose
  // before it is added: at (5, 0, 0), turned 90 degrees about z, an offset of (0, 1, 0) gives an
  // origin of (4, 0, 0). The collider must have an entry in `offsets`, or at() throws.
  btTransform PoseOf(const engine::Collider& c) const {
    const engine::Transform& t = c.transform();
    const glm::quat q = t.rotation();
    btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), Bt(t.position()));
    pose.setOrigin(pose * offsets.at(&c));
    return pose;
  }

  // Scale is baked into the shape, so a later change of the collider's scale is not followed.
  // Returns null for a collider that is no box or sphere and has no usable mesh; `offset` is then
  // zero.
  std::unique_ptr<btCollisionShape> ShapeOf(const engine::Collider& c, const glm::vec3& scale,
                                            btVector3& offset) {
    offset = btVector3(0, 0, 0);
    // Shapes as PhysicsWorld builds them (physics_world.cpp, BuildShape): a box's margin fitted to
    // its size, a hull centred on its bounds, pruned to its outer points, with a small margin.
    if (auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) {
      offset = Bt(box->center * scale);
      // abs() keeps a mirrored scale from giving negative extents, and the floor gives a flat box
      // some thickness: a size of 0 becomes 0.001, a half extent of 0.0005.
      const btVector3 half = Bt(glm::max(glm::abs(box->size * scale), glm::vec3(1e-3f)) * 0.5f);
      auto shape = std::make_unique<btBoxShape>(half);
      // The engine's margin: a quarter of the thinnest half extent, at most 0.04.
      shape->setMargin(std::min(0.04f, 0.25f * half[half.minAxis()]));
      return shape;
    }
    if (auto* sphere = dynamic_cast<const engine::SphereCollider*>(&c))
      return std::make_unique<btSphereShape>(sphere->radius * scale.x);
    auto* meshCollider = dynamic_cast<const engine::MeshCollider*>(&c);
    const engine::MeshShape* mesh = MeshOf(c.object());
    if (!meshCollider || !mesh || mesh->positions.empty()) return nullptr;
    // The bounds are taken from scaled points, so the centre is already in scaled units. Points
    // are stored relative to it, and the offset returned puts the hull back in place.
    if (meshCollider->convex) {
      glm::vec3 lo = mesh->positions[0] * scale, hi = lo;
      for (const glm::vec3& p : mesh->positions) lo = glm::min(lo, p * scale), hi = glm::max(hi, p * scale);
      const glm::vec3 centre = (lo + hi) * 0.5f, extent = hi - lo;
      auto hull = std::make_unique<btConvexHullShape>();
      // `false` puts off the bounds update, which would otherwise run for each point;
      // recalcLocalAabb does it once at the end.
      for (const glm::vec3& p : mesh->positions) hull->addPoint(Bt(p * scale - centre), false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      // A tenth of the longest side, at most 0.01: a chunk 0.05 long gets 0.005, and one of 0.1 or
      // more gets 0.01.
      hull->setMargin(std::min(0.01f, 0.1f * std::max({extent.x, extent.y, extent.z})));
      offset = Bt(centre);
      return hull;
    }
    // A concave mesh keeps its triangles. Bullet reads the points and indices in place, so they
    // are stored in Impl rather than in locals, and the stride is a whole btVector3, not three
    // floats.
    auto& points = meshPoints.emplace_back();
    for (const glm::vec3& p : mesh->positions) points.push_back(Bt(p * scale));
    auto& indices = meshIndices.emplace_back(mesh->indices.begin(), mesh->indices.end());
    auto array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
        static_cast<int>(points.size()), &points[0][0], sizeof(btVector3));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    meshes.push_back(std::move(array));
    return shape;
  }
};

BareWorld::BareWorld(const engine::Scene& scene) : impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(btVector3(0, -9.81f, 0));
  // Bounds are refreshed for active objects alone, so resting and static ones cost nothing here in
  // a step.
  impl_->world.setForceUpdateAllAabbs(false);
  std::vector<const engine::Collider*> colliders;
  for (const engine::SceneObject* root : scene.roots()) Walk(*root, colliders);
  for (const engine::Collider* c : colliders) {
    const engine::Transform& t = c->transform();
    btVector3 offset;
    auto shape = impl_->ShapeOf(*c, t.worldScale(), offset);
    // A collider without a shape gets no body and no entry in the maps, which is why the two Make
    // methods skip colliders they can't find.
    if (!shape) continue;
    const glm::quat q = t.rotation();
    btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), Bt(t.position()));
    pose.setOrigin(pose * offset);
    // Zero mass makes the body static. It has no motion state, so its pose is set directly.
    auto body = std::make_unique<btRigidBody>(0.f, nullptr, shape.get());
    body->setWorldTransform(pose);
    body->setFriction(c->material.friction);
    body->setRestitution(c->material.bounce);
    if (c->trigger)
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    impl_->world.addRigidBody(body.get());
    impl_->byCollider[c] = body.get();
    impl_->offsets[c] = offset;
    impl_->shapes.push_back(std::move(shape));
    impl_->bodies.push_back(std::move(body));
  }
}

// Members are destroyed in reverse order, bodies before the world, so the bodies are taken out
// first; otherwise the world would clean up through dangling pointers.
BareWorld::~BareWorld() {
  for (auto& body : impl_->bodies) impl_->world.removeRigidBody(body.get());
}

void BareWorld::MakeKinematic(const std::vector<const engine::Collider*>& colliders) {
  for (const engine::Collider* c : colliders) {
    auto found = impl_->byCollider.find(c);
    if (found == impl_->byCollider.end()) continue;
    btRigidBody* body = found->second;
    // Bullet sorts a body into its collision groups and lists when it is added, so a body changes
    // kind outside the world and is added again.
    impl_->world.removeRigidBody(body);
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Keeps the body active for good. With forced bounds updates off, a sleeping body's bounds
    // would stay where they were while Step moved it.
    body->setActivationState(DISABLE_DEACTIVATION);
    impl_->world.addRigidBody(body);
    impl_->kinematic.push_back({c, body});
  }
}

void BareWorld::MakeDynamic(const std::vector<const engine::Collider*>& colliders, float mass) {
  constexpr float kDegToRad = 0.01745329251994329577f;
  for (const engine::Collider* c : colliders) {
    auto found = impl_->byCollider.find(c);
    if (found == impl_->byCollider.end()) continue;
    btRigidBody* body = found->second;
    impl_->world.removeRigidBody(body);
    const engine::RigidBody* rb = c->attachedRigidBody();
    // The attached rigid body's own mass wins; `mass` is the fallback.
    const float bodyMass = rb ? rb->mass : mass;
    btVector3 inertia;
    body->getCollisionShape()->calculateLocalInertia(bodyMass, inertia);
    body->setMassProps(bodyMass, inertia);
    body->setDamping(rb ? rb->linearDamping : 0.f, rb ? rb->angularDamping : 0.05f);
    if (rb) {
      // The engine's angles are in degrees and Bullet's in radians: a sleep spin of 10 degrees a
      // second becomes about 0.175.
      body->setSleepingThresholds(rb->sleepSpeed, rb->sleepSpinDeg * kDegToRad);
      body->setLinearVelocity(Bt(rb->velocity()));
      body->setAngularVelocity(Bt(rb->angularVelocity() * kDegToRad));
    }
    // setMassProps changes the local inertia; this derives the world-space tensor from it and the
    // body's present orientation.
    body->updateInertiaTensor();
    body->activate(true);
    // Adding the body again now that it has mass also gives it the world's gravity, which static
    // bodies are not given.
    impl_->world.addRigidBody(body);
  }
}

void BareWorld::Step(float dt) {
  for (const Impl::Follower& f : impl_->kinematic) f.body->setWorldTransform(impl_->PoseOf(*f.collider));
  // Zero substeps makes Bullet take one step of exactly `dt`, with no accumulator or splitting, so
  // each call costs one step.
  impl_->world.stepSimulation(dt, 0);
}

int BareWorld::objects() const {
  return static_cast<int>(impl_->bodies.size());
}

int BareWorld::awake() const {
  int n = 0;
  // Static and kinematic bodies have zero inverse mass and are left out, though the kinematic ones
  // stay active throughout.
  for (const auto& body : impl_->bodies) n += body->getInvMass() > 0.f && body->isActive();
  return n;
}

}  // namespace gf::bench
