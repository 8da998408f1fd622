// Ray and sphere queries.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world_impl.h"

namespace gf::engine {
namespace {

// Filters a ray's candidates and remembers which compound child was hit; `impl` must be set before
// the ray test, since the filter reads it.
struct ClosestRayCallback : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  const PhysicsWorld::Impl* impl = nullptr;
  uint32_t layerMask = kAllLayers;
  bool hitTriggers = true;
  int childIndex = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const int body = object->getUserIndex();
    // A negative index means the object belongs to no body, so this must come before the index is
    // used on `bodies` below.
    if (body < 0 || (object->getUserIndex3() & (ObjectRole::NoSolid | ObjectRole::Disabled))) return false;
    if (!hitTriggers && impl->IsTriggerObject(object)) return false;
    // With mask 6 (binary 110), layers 1 and 2 pass and layer 0 does not.
    return (layerMask >> impl->bodies[body].layer) & 1u;
  }
  // Bullet reports a hit only if it is no farther than the closest so far, so the child stored
  // last belongs to the hit the base class keeps.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    // For a compound Bullet reports the child index as the "triangle index".
    childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  }
};

struct SphereOverlapCallback : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl* impl = nullptr;
  const btCollisionObject* probe = nullptr;
  std::vector<ColliderId>* found = nullptr;

  // Triggers pass here, and so does every layer: unlike the ray, this filter tests neither.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object->getUserIndex() >= 0 &&
           !(object->getUserIndex3() & (ObjectRole::NoSolid | ObjectRole::Disabled));
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                           const btCollisionObjectWrapper* wrap1, int, int index1) override {
    // A positive distance is a gap between the shapes, not a touch; exactly 0 counts as touching.
    if (point.getDistance() > 0.f) return 0.f;
    // The probe can be on either side of the pair, so the other side's object and child index are
    // picked by comparison.
    const bool firstIsProbe = wrap0->getCollisionObject() == probe;
    const btCollisionObject* object =
        firstIsProbe ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
    const ColliderId id = impl->ResolveCollider(object, firstIsProbe ? index1 : index0);
    // One collider can give several contact points; the search keeps a single entry for it.
    if (id.IsValid() && std::find(found->begin(), found->end(), id) == found->end()) found->push_back(id);
    return 0.f;
  }
};

}  // namespace

std::optional<RayHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            uint32_t layerMask, bool hitTriggers) const {
  const float length = glm::length(direction);
  // Written as negated comparisons so that NaN is rejected along with zero and negative values.
  if (!(length > 1e-8f) || !(maxDistance > 0.f) || layerMask == 0) return std::nullopt;
  const btVector3 from = ToBt(origin);
  // Normalising first makes `maxDistance` a world length: direction (0, 0, 2) with 10 ends 10
  // units away, not 20.
  const btVector3 to = ToBt(origin + direction / length * maxDistance);
  ClosestRayCallback callback(from, to);
  callback.impl = impl_.get();
  callback.layerMask = layerMask;
  callback.hitTriggers = hitTriggers;
  impl_->world->rayTest(from, to, callback);
  if (!callback.hasHit()) return std::nullopt;
  RayHit hit;
  hit.collider = impl_->ResolveCollider(callback.m_collisionObject, callback.childIndex);
  hit.body = GetBody(hit.collider);
  hit.point = ToGlm(callback.m_hitPointWorld);
  hit.normal = ToGlm(callback.m_hitNormalWorld.normalized());
  // The fraction runs from 0 to 1 along the ray, so 0.25 of a 10 unit ray is 2.5.
  hit.distance = callback.m_closestHitFraction * maxDistance;
  return hit;
}

std::vector<ColliderId> PhysicsWorld::OverlapSphere(glm::vec3 centre, float radius) const {
  std::vector<ColliderId> found;
  OverlapSphere(centre, radius, found);
  return found;
}

void PhysicsWorld::OverlapSphere(glm::vec3 centre, float radius, std::vector<ColliderId>& found) const {
  // Emptied before the radius test, so a rejected radius leaves no results from an earlier call.
  found.clear();
  if (!(radius > 0.f)) return;
  btSphereShape sphere(radius);
  // The probe is never added to the world and lives, like its shape, only for this call.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  probe.setUserIndex(-1);
  SphereOverlapCallback callback;
  callback.impl = impl_.get();
  callback.probe = &probe;
  callback.found = &found;
  impl_->world->contactTest(&probe, callback);
}

}  // namespace gf::engine
