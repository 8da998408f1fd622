#pragma once
// Turns a level's building, authored as plain geometry, into destructible parts at level start:
//
//   building root (BuildingManager)
//     child 0: the parts parent; its children are kind groups in DestructibleTypes order
//              (glass, pillars, floors, walls, doors, railings, sections, props; a ninth or later
//              group is set up as props). Each child of a group is one building part:
//                child 0 / child 0: the solid object, the intact mesh
//                child 1:           the pieces group, one mesh per piece (at least one)
//     child 1: the never-breaking geometry, in groups; each child of each group is one mesh
//
// Every value below is level data; the scene sets them all. A building part that does not match
// the layout is named in one log line and skipped; the rest of the building plays.
#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/collider_def.h"
#include "game/destruction/destructible_types.h"

namespace gf::game {

class BuildingManager : public engine::Component {
  GF_COMPONENT(BuildingManager)
 public:
  float rigidbodyChance = 0.f;  // percent: a piece becomes a body when a draw of 0..99 is below it
  engine::PhysicsMaterial glassPhysics;
  engine::PhysicsMaterial wallPhysics;

  float glassSolidHealth = 0.f;
  float glassShatteredTotalHealth = 0.f;
  float glassMass = 0.f;
  float pillarsSolidHealth = 0.f;
  float pillarsShatteredTotalHealth = 0.f;
  float pillarsMass = 0.f;
  float floorsSolidHealth = 0.f;
  float floorsShatteredTotalHealth = 0.f;
  float floorsMass = 0.f;
  float wallsSolidHealth = 0.f;
  float wallsShatteredTotalHealth = 0.f;
  float wallMass = 0.f;
  float doorsSolidHealth = 0.f;
  float doorsShatteredTotalHealth = 0.f;
  float doorMass = 0.f;
  float railingsSolidHealth = 0.f;
  float railingsShatteredTotalHealth = 0.f;
  float railingMass = 0.f;
  float sectionsSolidHealth = 0.f;
  float sectionsShatteredTotalHealth = 0.f;
  float sectionMass = 0.f;
  float propsSolidHealth = 0.f;
  float propsShatteredTotalHealth = 0.f;
  float propMass = 0.f;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  // The values a kind group is set up with (one row of the kind table).
  struct KindValues {
    DestructibleTypes kind = DestructibleTypes::None;
    float solidHealth = 0.f;
    float shatteredTotalHealth = 0.f;
    float mass = 0.f;
    const engine::PhysicsMaterial* material = nullptr;  // none: the physics default
  };
  KindValues ValuesOfGroup(int groupIndex) const;

  void ReferenceSetter();
  void DestructibleComponentAssaignment();
  void SetUpBuildingPart(engine::SceneObject& part, const KindValues& values);
  void AlwaysSolidComponentAssignment();

  engine::Ref<engine::SceneObject> destructiblePartsParent;
  engine::Ref<engine::SceneObject> alwaysSolidParent;
  size_t longestPieceMaterialPath_ = 0;  // of the pieces set up
};

}  // namespace gf::game
