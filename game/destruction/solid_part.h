#pragma once
// One breakable building part: the intact mesh that bullets wear down in two stages. While its solid
// health lasts it looks whole; then its mesh gives way to its pre-cut pieces, and every further hit
// takes shattered health and releases a random share of the pieces. A floor carries an invisible
// platform (layer 11) for the enemies standing on it until it is finally destroyed. Props have no
// health: any body moving into one faster than 0.5 breaks it whole.
//
// BuildingManager adds it at level start, fills the fields above the line and calls SolidPartSetup.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "game/destruction/destructible_types.h"
#include "game/destruction/destructible_unit.h"

namespace gf::game {

class SolidPart : public engine::Component {
  GF_COMPONENT(SolidPart)
 public:
  static constexpr int kEnemyPlatformLayer = 11;
  static constexpr float kMinGlassTriggerSize = 0.4f;  // a thin pane still catches fast bullets
  static constexpr float kPropBreakSpeed = 0.5f;       // a body must move faster than this

  DestructibleTypes destructibleType = DestructibleTypes::None;
  engine::Ref<engine::SceneObject> shatteredPartsParent;
  float solidHealth = 0.f;           // may end negative
  float shatteredPartsHealth = 0.f;  // clamped at 0 by each shattered hit
  // Pieces not yet released one by one, in child order at first.
  std::vector<engine::Ref<DestructibleUnit>> shatteredPartList;

  void SolidPartSetup();

  int32_t piecesHealth() const { return partPerHealth; }
  int32_t lastDestructAmount() const { return destructAmount; }
  engine::SceneObject* platform() const { return enemyPlatform.get(); }
  engine::BoxCollider* triggerBox() const { return myCollider.get(); }

 protected:
  void OnTriggerEntry(const engine::TriggerHit& hit) override;

 private:
  void ReferenceSetter();
  void EnableShatteredPart();
  void ShatteredGetHit();
  void DestructParts(int32_t amount);
  void DestructAll();
  void MakeEnemyPlatform();
  void PutOnGlassLayer();

  engine::Ref<engine::BoxCollider> myCollider;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  int32_t partPerHealth = 0;
  float targetPartCount = 0.f;
  int32_t destructAmount = 0;
  engine::Ref<engine::RigidBody> opponentRB;
  engine::Ref<engine::SceneObject> enemyPlatform;
};

}  // namespace gf::game
