#include "game/player/bullet.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/player/object_pool.h"

namespace gf::game {

void Bullet::Reflect(engine::TypeBuilder<Bullet>& t) {
  t.Field("bulletType", &Bullet::bulletType);
  t.Field("canMultiply", &Bullet::canMultiply);
  t.Field("damage", &Bullet::damage);
  t.Field("explosionForce", &Bullet::explosionForce);
  t.Field("explosionRadius", &Bullet::explosionRadius);
  t.Field("upwardsModifier", &Bullet::upwardsModifier);
  t.Field("bulletLifeTime", &Bullet::bulletLifeTime);
  t.Field("rb", &Bullet::rb, engine::kHidden);
  t.Field("_modelParent", &Bullet::_modelParent, engine::kHidden);
  t.Field("hitParticle", &Bullet::hitParticle, engine::kHidden);
  t.Field("isHit", &Bullet::isHit, engine::kHidden);
  t.Field("bulletID", &Bullet::bulletID);
  t.Method("DisableBullet", &Bullet::DisableBullet);
}

void Bullet::OnCreate() {
  ReferenceSetter();
}

void Bullet::ReferenceSetter() {
  engine::Transform* model = transform().Child(0);
  _modelParent = model ? &model->object() : nullptr;
  rb = object().Find<engine::RigidBody>();
}

bool Bullet::isModelShown() const {
  return _modelParent && _modelParent->IsActiveInTree();
}

void Bullet::OnActivate() {
  isHit = false;
  // A bullet can be deactivated by its lifetime call while it waits after a hit, which stops that
  // wait with the model hidden and the body kinematic. Every flight starts whole again.
  if (_modelParent) _modelParent->Activate(true);
  if (rb) rb->SetKinematic(false);
  CallAfter("DisableBullet", bulletLifeTime);
}

void Bullet::OnDeactivate() {
  CancelCalls();
}

void Bullet::ResetBullet(const glm::vec3& spawnPoint, const glm::vec3& bulletForward) {
  BodySetup();
  transform().SetPosition(spawnPoint);
  transform().LookAlong(bulletForward);
  bulletID = -1;
  if (bulletType == ObjectTypes::PlayerBullet)
    canMultiply = true;
  else if (bulletType == ObjectTypes::EnemyBullet)
    canMultiply = false;
}

void Bullet::BodySetup() {
  if (!rb) return;
  rb->SetAngularVelocity(glm::vec3(0.f));
  rb->SetVelocity(glm::vec3(0.f));
  rb->SetKinematic(false);
}

void Bullet::OnContact(const engine::Contact&) {
  if (isHit) return;
  isHit = true;
  StartRoutine(BulletHitBehaviourCoroutine());
}

// Waits for the frame's end so every other handler of the contact (an enemy, a piece) goes first;
// if one of them played the hit already, the model is hidden and this does nothing.
engine::Routine Bullet::BulletHitBehaviourCoroutine() {
  co_await engine::EndOfFrame();
  BulletHitBehaviour();
}

void Bullet::BulletHitBehaviour() {
  if (!isModelShown()) return;
  _modelParent->Activate(false);
  if (rb) rb->SetKinematic(true);
  ObjectPool* pool = ObjectPool::instance.get();
  hitParticle = pool ? pool->GetPooledObject(ObjectTypes::BulletHitParticle) : nullptr;
  if (hitParticle) hitParticle->transform().SetPosition(transform().position());
  if (bulletType == ObjectTypes::PlayerBullet) ExplosionForce();
  StartRoutine(WaitAndDisable());
}

void Bullet::ExplosionForce() {
  const glm::vec3 p = transform().position();
  // One list for every bullet's push, kept from hit to hit: pushing starts no other query.
  static std::vector<engine::Collider*> pushed;
  engine::Physics::OverlapSphere(engine(), p, explosionRadius, pushed);
  for (engine::Collider* collider : pushed) {
    // The body on the collider's own object only, not on its parents; once per collider found.
    if (auto* body = collider->object().Find<engine::RigidBody>())
      body->AddExplosionForce(explosionForce, p, explosionRadius, upwardsModifier);
  }
}

engine::Routine Bullet::WaitAndDisable() {
  co_await engine::Wait(kReturnDelay);
  if (rb) rb->SetKinematic(false);
  if (_modelParent) _modelParent->Activate(true);
  DisableBullet();
}

// A true bound: a bullet runs at most one of each of its two routines at a time (the wait for the
// frame's end starts once a flight, at its first contact; the 2 s wait once a flight, at its hit;
// both stop when it is switched off) and has one lifetime call pending.
void Bullet::MakeRoomForHits(size_t bullets) {
  // Each routine's frame size, from one made and not started; both go back to the kept frames.
  const std::size_t frameBytes[] = {BulletHitBehaviourCoroutine().frameBytes(),
                                    WaitAndDisable().frameBytes()};
  engine::KeepRoutineFrames(frameBytes, bullets);
  engine().routines().MakeRoomFor(2 * bullets, bullets);
}

void Bullet::DisableBullet() {
  object().Activate(false);
}

}  // namespace gf::game
