#pragma once
// One pre-cut piece of a building part. Hidden while its part is whole, shown (and frozen, if it is
// a physical piece) once the part has shattered; released by its part, it falls and tumbles, or, with
// no body, bursts at once into its kind's effect. A bullet that strikes a piece knocks it out.
//
// BuildingManager adds it (and, by chance, a convex collider and a frozen body) at level start and
// calls DestructibleUnitSetup; SolidPartSetup sets particleType; SolidPart calls DestructUnit.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "game/player/object_types.h"

namespace gf::game {

class DestructibleUnit : public engine::Component {
  GF_COMPONENT(DestructibleUnit)
 public:
  ObjectTypes particleType = ObjectTypes::None;

  void DestructibleUnitSetup();
  // Releases the piece; a second call does nothing.
  void DestructUnit();

  engine::RigidBody* body() const { return rb.get(); }
  bool destructed() const { return isDestructed; }
  engine::SceneObject* lastParticle() const { return destructParticle.get(); }

 protected:
  void OnTriggerEntry(const engine::TriggerHit& hit) override;
  void OnContact(const engine::Contact& contact) override;

 private:
  void ExecuteParticle();
  void TintChips(engine::SceneObject& effect) const;

  engine::Ref<engine::RigidBody> rb;  // physical pieces only
  bool isDestructed = false;
  engine::Ref<engine::SceneObject> destructParticle;  // the effect most recently taken for this piece
  engine::Ref<engine::MeshRenderer> meshRenderer;
};

}  // namespace gf::game
