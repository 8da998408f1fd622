/*
 * Carries one piece from held to gone. DestructibleUnitSetup has to run first, because the later
 * calls use the body and renderer it finds; without it a physical piece would count as having no
 * body and burst instead of falling. DestructUnit then either frees the body or bursts the piece
 * at once. A freed piece can still burst when it meets an enemy, and a bullet's contact bursts it
 * and switches it off.
 */
#include "game/destruction/destructible_unit.h"

#include "engine/core/scene_object.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/body_def.h"
#include "game/enemies/enemy.h"
#include "game/player/bullet.h"
#include "game/player/object_pool.h"

namespace gf::game {

void DestructibleUnit::Reflect(engine::TypeBuilder<DestructibleUnit>& t) {
  t.Field("rb", &DestructibleUnit::rb, engine::kHidden);
  t.Field("isDestructed", &DestructibleUnit::isDestructed, engine::kHidden);
  t.Field("destructParticle", &DestructibleUnit::destructParticle, engine::kHidden);
  t.Field("meshRenderer", &DestructibleUnit::meshRenderer, engine::kHidden);
  t.Field("particleType", &DestructibleUnit::particleType, engine::kHidden);
}

void DestructibleUnit::DestructibleUnitSetup() {
  isDestructed = false;
  rb = object().Find<engine::RigidBody>();
  meshRenderer = object().Find<engine::MeshRenderer>();
}

void DestructibleUnit::DestructUnit() {
  if (isDestructed) return;
  // Besides stopping a second release, the flag lets OnTriggerEntry react to enemies from now on.
  isDestructed = true;
  if (engine::RigidBody* body = rb.get()) {
    body->SetConstraints(engine::Freeze::None);
    body->SetGravity(true);
    // Woken last: a body asleep since it was frozen would otherwise hang in place.
    body->WakeUp();
  } else {
    ExecuteParticle();
  }
}

void DestructibleUnit::ExecuteParticle() {
  ObjectPool* pool = ObjectPool::instance.get();
  // With no pool or no free effect the piece still vanishes below, just without a burst.
  destructParticle = pool ? pool->GetPooledObject(particleType) : nullptr;
  if (engine::SceneObject* effect = destructParticle.get()) {
    effect->transform().SetPosition(transform().position());
    TintChips(*effect);
  }
  // The object stays active: a physical piece keeps falling, unseen.
  if (engine::MeshRenderer* renderer = meshRenderer.get()) renderer->SetEnabled(false);
}

// Chips fly in the colour of what broke; glass keeps the pool's glass material.
void DestructibleUnit::TintChips(engine::SceneObject& effect) const {
  if (particleType == ObjectTypes::GlassParticle) return;
  engine::MeshRenderer* renderer = meshRenderer.get();
  auto* chips = effect.Find<engine::ParticleSystem>();
  // Only when it changes: the path's copy would take a heap block on every burst.
  if (renderer && chips && renderer->material && chips->material.asset != renderer->material.asset)
    chips->material = renderer->material;
}

void DestructibleUnit::OnTriggerEntry(const engine::TriggerHit& hit) {
  // Held pieces ignore enemies, so one walking past a shattered but standing part does not clear
  // it away.
  if (!isDestructed || !hit.object) return;
  if (hit.object->FindInParents<Enemy>()) ExecuteParticle();
}

void DestructibleUnit::OnContact(const engine::Contact& contact) {
  if (!contact.object) return;
  Bullet* bullet = contact.object->FindInParents<Bullet>();
  if (!bullet) return;
  bullet->BulletHitBehaviour();
  ExecuteParticle();
  object().Activate(false);
}

}  // namespace gf::game
