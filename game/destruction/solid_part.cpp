/*
 * Turns hits on one building part into released pieces. SolidPartSetup comes first, since it works
 * out the health each piece stands for while the list is still full. Bullets then wear down
 * solidHealth; once that is gone the whole mesh gives way to the pieces, and shatteredPartsHealth
 * decides how many still hold. A bullet that finds both used up brings down whatever is left,
 * along with the box and the enemies' platform. Props skip these stages and break at once when
 * something fast enough enters them.
 */
#include "game/destruction/solid_part.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/data/object_copy.h"
#include "engine/physics/physics.h"
#include "game/flow/constant_container.h"
#include "game/player/bullet.h"

namespace gf::game {

// The hidden fields are the ones this class fills in itself, at set-up or while taking hits.
void SolidPart::Reflect(engine::TypeBuilder<SolidPart>& t) {
  t.Field("destructibleType", &SolidPart::destructibleType);
  t.Field("shatteredPartsParent", &SolidPart::shatteredPartsParent);
  t.Field("solidHealth", &SolidPart::solidHealth);
  t.Field("shatteredPartsHealth", &SolidPart::shatteredPartsHealth);
  t.Field("myCollider", &SolidPart::myCollider, engine::kHidden);
  t.Field("meshRenderer", &SolidPart::meshRenderer, engine::kHidden);
  t.Field("shatteredPartList", &SolidPart::shatteredPartList);
  t.Field("partPerHealth", &SolidPart::partPerHealth, engine::kHidden);
  t.Field("targetPartCount", &SolidPart::targetPartCount, engine::kHidden);
  t.Field("destructAmount", &SolidPart::destructAmount, engine::kHidden);
  t.Field("opponentRB", &SolidPart::opponentRB, engine::kHidden);
  t.Field("enemyPlatform", &SolidPart::enemyPlatform, engine::kHidden);
}

void SolidPart::SolidPartSetup() {
  ReferenceSetter();
  const auto pieces = static_cast<int32_t>(shatteredPartList.size());
  // Whole health points per piece; level data keeps at least one point per piece.
  partPerHealth = pieces > 0 ? static_cast<int32_t>(std::trunc(shatteredPartsHealth)) / pieces : 0;
  if (engine::SceneObject* group = shatteredPartsParent.get()) group->Activate(false);

  if (destructibleType == DestructibleTypes::Glass) PutOnGlassLayer();
  if (destructibleType == DestructibleTypes::Floor) MakeEnemyPlatform();
  const ObjectTypes particle = ParticleKindOf(destructibleType);
  if (particle != ObjectTypes::None)
    for (const auto& unit : shatteredPartList)
      if (unit) unit->particleType = particle;
}

void SolidPart::ReferenceSetter() {
  enemyPlatform = nullptr;
  myCollider = object().Find<engine::BoxCollider>();
  meshRenderer = object().Find<engine::MeshRenderer>();
}

void SolidPart::PutOnGlassLayer() {
  const int32_t glass = engine::Physics::NameToLayer(engine(), ConstantContainer::LayerNames::GLASS_LAYER);
  // A negative layer number leaves the layers alone, but the box is still deepened below.
  if (glass >= 0) {
    object().SetLayer(glass);
    for (const auto& unit : shatteredPartList)
      if (unit) unit->object().SetLayer(glass);
  }
  // A pane is thinner than a bullet flies in one step; a deeper box still catches it.
  if (engine::BoxCollider* box = myCollider.get()) {
    glm::vec3 size = box->size;
    for (int axis = 0; axis < 3; ++axis)
      if (size[axis] < kMinGlassTriggerSize) size[axis] = kMinGlassTriggerSize;
    box->SetSize(size);
  }
}

void SolidPart::MakeEnemyPlatform() {
  engine::SceneObject* parent = transform().parent() ? &transform().parent()->object() : nullptr;
  engine::SceneObject* copy = engine::CopyObject(object(), scene(), parent);
  // Without a copy enemyPlatform stays null, and DestructAll has no platform to switch off.
  if (!copy) return;
  copy->SetName(object().name() + "_EnemyPlatform");
  // Only the box stays: invisible, static and solid, on the enemies' platform layer.
  if (auto* part = copy->Find<SolidPart>()) copy->Detach(*part);
  if (auto* renderer = copy->Find<engine::MeshRenderer>()) copy->Detach(*renderer);
  if (auto* body = copy->Find<engine::RigidBody>()) copy->Detach(*body);
  if (auto* box = copy->Find<engine::BoxCollider>()) box->SetTrigger(false);
  copy->SetLayer(kEnemyPlatformLayer);
  enemyPlatform = copy;
}

void SolidPart::OnTriggerEntry(const engine::TriggerHit& hit) {
  if (!hit.object) return;
  if (destructibleType == DestructibleTypes::Prop) {
    opponentRB = hit.object->FindInParents<engine::RigidBody>();
    // Only speed counts here, not health: a body at exactly kPropBreakSpeed leaves the prop whole.
    if (engine::RigidBody* body = opponentRB.get(); body && glm::length(body->velocity()) > kPropBreakSpeed) {
      EnableShatteredPart();
      DestructAll();
    }
    return;
  }
  Bullet* bullet = hit.object->FindInParents<Bullet>();
  if (!bullet) return;
  // One bullet takes one branch only; damage left over from the breaking hit is carried across in
  // EnableShatteredPart.
  if (solidHealth > 0.f) {
    solidHealth -= bullet->damage;
    if (solidHealth <= 0.f) EnableShatteredPart();
  } else if (shatteredPartsHealth > 0.f) {
    shatteredPartsHealth -= bullet->damage;
    ShatteredGetHit();
  } else {
    DestructAll();
  }
  bullet->BulletHitBehaviour();
}

void SolidPart::EnableShatteredPart() {
  // After a breaking hit the solid health is 0 or below: the damage beyond it comes off the pieces.
  shatteredPartsHealth += solidHealth;
  if (engine::MeshRenderer* renderer = meshRenderer.get()) renderer->SetEnabled(false);
  if (engine::SceneObject* group = shatteredPartsParent.get()) group->Activate(true);
  // Called straight away so that the carried-over damage releases pieces in the same hit.
  ShatteredGetHit();
}

void SolidPart::ShatteredGetHit() {
  if (shatteredPartsHealth < 0.f) shatteredPartsHealth = 0.f;
  if (partPerHealth == 0) {
    // Less health than pieces: hits release nothing until the last one brings them all down.
    targetPartCount = static_cast<float>(shatteredPartList.size());
    destructAmount = 0;
    return;
  }
  // The pieces that should still hold, as a fraction. With 100 health over 20 pieces each stands
  // for 5; a hit that leaves solidHealth at -10 brings the health to 90, so 18 should hold and 2
  // are released.
  targetPartCount = shatteredPartsHealth / static_cast<float>(partPerHealth);
  // Truncated, so a piece falls only when its full share is lost: with 18 left and health 78 the
  // target is 15.6, the difference 2.4, and 2 fall. At zero health the target is 0 and all the
  // rest go.
  destructAmount =
      static_cast<int32_t>(std::trunc(static_cast<float>(shatteredPartList.size()) - targetPartCount));
  DestructParts(destructAmount);
}

void SolidPart::DestructParts(int32_t amount) {
  for (int32_t i = 0; i < amount && !shatteredPartList.empty(); ++i) {
    const int index = engine().random().Range(0, static_cast<int>(shatteredPartList.size()));
    if (DestructibleUnit* unit = shatteredPartList[index].get()) unit->DestructUnit();
    // Released pieces leave the list, so none is drawn twice and its size stays the number still
    // holding, which the next hit's sum relies on.
    shatteredPartList.erase(shatteredPartList.begin() + index);
  }
}

void SolidPart::DestructAll() {
  if (engine::SceneObject* platform = enemyPlatform.get()) platform->Activate(false);
  if (engine::BoxCollider* box = myCollider.get()) box->SetEnabled(false);
  // The list is not emptied here; a repeated call does no harm because DestructUnit ignores pieces
  // already released.
  for (const auto& unit : shatteredPartList)
    if (unit) unit->DestructUnit();
}

}  // namespace gf::game
