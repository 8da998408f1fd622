#pragma once
// Every bullet, the player's and the enemies': a pooled body that flies, plays its hit (hide,
// freeze, impact effect, a push for player bullets) and returns to the pool 2 s later, or when its
// lifetime runs out if it strikes nothing.
//
// Shooters: take it from the pool, ResetBullet(spawn, direction), set damage, set rb's velocity.
// Whatever it strikes reads `damage` and may call BulletHitBehaviour(), which acts only once.
#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/rigid_body.h"
#include "game/player/object_types.h"

namespace gf::game {

class Bullet : public engine::Component {
  GF_COMPONENT(Bullet)
 public:
  static constexpr float kReturnDelay = 2.f;  // seconds a hit bullet waits, hidden, before it is free

  ObjectTypes bulletType = ObjectTypes::PlayerBullet;
  bool canMultiply = false;  // a gate may multiply it
  float damage = 0.f;
  float explosionForce = 0.f;
  float explosionRadius = 0.f;  // world units
  float upwardsModifier = 0.f;
  float bulletLifeTime = 5.f;  // seconds from activation to returning itself
  engine::Ref<engine::RigidBody> rb;
  int32_t bulletID = -1;  // the gate that last multiplied or made it; -1 fresh from a gun

  void ResetBullet(const glm::vec3& spawnPoint, const glm::vec3& bulletForward);
  void BodySetup();  // still, and dynamic
  void BulletHitBehaviour();

  bool isModelShown() const;

  // Room made at load for `bullets` bullets (the pool's copies) hitting at once, however many hit
  // together in play: their routines' frames, scheduler entries and lifetime calls.
  void MakeRoomForHits(size_t bullets);

 protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnContact(const engine::Contact& contact) override;

 private:
  void ReferenceSetter();
  void DisableBullet();
  void ExplosionForce();
  engine::Routine BulletHitBehaviourCoroutine();
  engine::Routine WaitAndDisable();

  engine::Ref<engine::SceneObject> _modelParent;  // child 0: hidden from the hit until it returns
  engine::Ref<engine::SceneObject> hitParticle;
  bool isHit = false;
};

}  // namespace gf::game
