/*
 * Turns the authored meshes under a building into breakable parts when the level starts. OnCreate
 * finds the two root children by position, and OnStart then walks them: each group's index picks a
 * row of health, mass and surface values, and each part below it gets its components from that
 * row. Geometry under the second root gets colliders only. The walk over the parts also records
 * the longest piece material path, so the pool can be told of it only after that walk.
 */
#include "game/destruction/building_manager.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/body_def.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "game/destruction/debris_settling.h"
#include "game/destruction/destructible_unit.h"
#include "game/destruction/solid_part.h"
#include "game/flow/constant_container.h"
#include "game/player/object_pool.h"

namespace gf::game {

void BuildingManager::Reflect(engine::TypeBuilder<BuildingManager>& t) {
  t.Field("rigidbodyChance", &BuildingManager::rigidbodyChance);
  t.Field("glassPhysics", &BuildingManager::glassPhysics);
  t.Field("wallPhysics", &BuildingManager::wallPhysics);
  t.Field("glassSolidHealth", &BuildingManager::glassSolidHealth);
  t.Field("glassShatteredTotalHealth", &BuildingManager::glassShatteredTotalHealth);
  t.Field("glassMass", &BuildingManager::glassMass);
  t.Field("pillarsSolidHealth", &BuildingManager::pillarsSolidHealth);
  t.Field("pillarsShatteredTotalHealth", &BuildingManager::pillarsShatteredTotalHealth);
  t.Field("pillarsMass", &BuildingManager::pillarsMass);
  t.Field("floorsSolidHealth", &BuildingManager::floorsSolidHealth);
  t.Field("floorsShatteredTotalHealth", &BuildingManager::floorsShatteredTotalHealth);
  t.Field("floorsMass", &BuildingManager::floorsMass);
  t.Field("wallsSolidHealth", &BuildingManager::wallsSolidHealth);
  t.Field("wallsShatteredTotalHealth", &BuildingManager::wallsShatteredTotalHealth);
  t.Field("wallMass", &BuildingManager::wallMass);
  t.Field("doorsSolidHealth", &BuildingManager::doorsSolidHealth);
  t.Field("doorsShatteredTotalHealth", &BuildingManager::doorsShatteredTotalHealth);
  t.Field("doorMass", &BuildingManager::doorMass);
  t.Field("railingsSolidHealth", &BuildingManager::railingsSolidHealth);
  t.Field("railingsShatteredTotalHealth", &BuildingManager::railingsShatteredTotalHealth);
  t.Field("railingMass", &BuildingManager::railingMass);
  t.Field("sectionsSolidHealth", &BuildingManager::sectionsSolidHealth);
  t.Field("sectionsShatteredTotalHealth", &BuildingManager::sectionsShatteredTotalHealth);
  t.Field("sectionMass", &BuildingManager::sectionMass);
  t.Field("propsSolidHealth", &BuildingManager::propsSolidHealth);
  t.Field("propsShatteredTotalHealth", &BuildingManager::propsShatteredTotalHealth);
  t.Field("propMass", &BuildingManager::propMass);
  // Whatever these two hold beforehand, ReferenceSetter overwrites them from the child order
  // during OnCreate.
  t.Field("destructiblePartsParent", &BuildingManager::destructiblePartsParent, engine::kHidden);
  t.Field("alwaysSolidParent", &BuildingManager::alwaysSolidParent, engine::kHidden);
}

void BuildingManager::OnCreate() {
  ReferenceSetter();
}

void BuildingManager::OnStart() {
  DestructibleComponentAssaignment();
  AlwaysSolidComponentAssignment();
  // A breaking piece tints its burst with its own material: room for the longest path, now.
  if (ObjectPool* pool = ObjectPool::instance.get()) pool->MakeMaterialPathRoom(longestPieceMaterialPath_);
}

// The children are taken by position, not by name, so putting another child ahead of them would
// shift both roles. A missing child leaves its reference null, and the walk that depends on it
// returns early.
void BuildingManager::ReferenceSetter() {
  engine::Transform* parts = transform().Child(0);
  engine::Transform* solid = transform().Child(1);
  destructiblePartsParent = parts ? &parts->object() : nullptr;
  alwaysSolidParent = solid ? &solid->object() : nullptr;
}

// The result points into this component's own physics materials, so it must not outlive the
// component. For example, index 3 gives Wall with wallsSolidHealth, wallMass and wallPhysics,
// while index 9 falls through to the props row.
BuildingManager::KindValues BuildingManager::ValuesOfGroup(int groupIndex) const {
  using K = DestructibleTypes;
  switch (groupIndex) {
    case 0:
      return {K::Glass, glassSolidHealth, glassShatteredTotalHealth, glassMass, &glassPhysics};
    case 1:
      return {K::Pillar, pillarsSolidHealth, pillarsShatteredTotalHealth, pillarsMass, &wallPhysics};
    case 2:
      return {K::Floor, floorsSolidHealth, floorsShatteredTotalHealth, floorsMass, &wallPhysics};
    case 3:
      return {K::Wall, wallsSolidHealth, wallsShatteredTotalHealth, wallMass, &wallPhysics};
    case 4:
      return {K::Door, doorsSolidHealth, doorsShatteredTotalHealth, doorMass, &wallPhysics};
    case 5:
      return {K::Railing, railingsSolidHealth, railingsShatteredTotalHealth, railingMass, &wallPhysics};
    case 6:
      return {K::Sections, sectionsSolidHealth, sectionsShatteredTotalHealth, sectionMass, &wallPhysics};
    default:  // the props group, and every group after it
      // The null material makes SetUpBuildingPart leave out the SetMaterial call for prop pieces.
      return {K::Prop, propsSolidHealth, propsShatteredTotalHealth, propMass, nullptr};
  }
}

void BuildingManager::DestructibleComponentAssaignment() {
  engine::SceneObject* parts = destructiblePartsParent.get();
  if (!parts) {
    engine().log().Write("building: " + object().Path() + ": no parts parent (child 0); nothing set up");
    return;
  }
  const engine::Transform& groups = parts->transform();
  for (size_t k = 0; k < groups.ChildCount(); ++k) {
    // An empty group still uses up its index, so an unused kind needs a placeholder. Without the
    // doors group, the railings would move to index 4 and be set up as doors.
    const KindValues values = ValuesOfGroup(static_cast<int>(k));
    const engine::Transform& group = *groups.Child(k);
    for (size_t p = 0; p < group.ChildCount(); ++p) SetUpBuildingPart(group.Child(p)->object(), values);
  }
}

namespace {
// One family a building part, across every building of the game (only equality matters).
uint32_t NextPartFamily() {
  static uint32_t last = 0;
  // Zero is never handed out, even after wrapping: 4294967295 increments to 0, and the second
  // increment makes it 1.
  if (++last == 0) ++last;
  return last;
}

// What is missing from a building part's layout, or empty when it matches.
std::string LayoutFault(const engine::Transform& part) {
  // The checks run from the outside in, each one guarding the next dereference. SetUpBuildingPart
  // follows the same child paths without checking again, so a change to the layout has to be made
  // in both places.
  const engine::Transform* holder = part.Child(0);
  if (!holder) return "no solid holder (child 0)";
  if (!holder->Child(0)) return "no solid object (child 0 of child 0)";
  const engine::Transform* pieces = part.Child(1);
  if (!pieces) return "no pieces group (child 1)";
  if (pieces->ChildCount() == 0) return "the pieces group (child 1) has no pieces";
  return {};
}
}  // namespace

void BuildingManager::SetUpBuildingPart(engine::SceneObject& part, const KindValues& values) {
  // This comes before anything is attached, so a skipped part gets no components at all rather
  // than half of them.
  if (const std::string fault = LayoutFault(part.transform()); !fault.empty()) {
    engine().log().Write("building: " + part.Path() + ": " + fault + "; part skipped");
    return;
  }
  engine::SceneObject& solid = part.transform().Child(0)->Child(0)->object();
  engine::SceneObject& pieces = part.transform().Child(1)->object();

  auto* solidPart = solid.Attach<SolidPart>();
  solidPart->destructibleType = values.kind;
  solidPart->solidHealth = values.solidHealth;
  solidPart->shatteredPartsHealth = values.shatteredTotalHealth;
  solidPart->shatteredPartList.clear();

  auto* box = solid.Attach<engine::BoxCollider>();  // fits itself to the mesh bounds
  box->SetTrigger(true);
  // Bodies are made held, with their settings, rather than made moving and then changed: each
  // change to a body in the world looks around it in the broadphase, thousands of times a tower.
  auto madeSolidBody = std::make_unique<engine::RigidBody>();
  madeSolidBody->constraints = engine::Freeze::All;
  madeSolidBody->gravity = false;
  // Attach takes ownership and empties madeSolidBody, so later changes must go through solidBody.
  // The cast holds because the object passed in was made as a RigidBody.
  auto* solidBody = static_cast<engine::RigidBody*>(solid.Attach(std::move(madeSolidBody)));
  // The part's trigger box and its own pieces (inside it when they fall) never meet: a piece's
  // entry into its own part does nothing, and finding it cost a depth search per piece.
  const uint32_t family = NextPartFamily();
  solidBody->SetTriggerFamily(family);
  // Looked up on the building's own object once per part; when it is absent, piece bodies keep
  // their default settling.
  const DebrisSettling* settling = object().Find<DebrisSettling>();

  for (size_t i = 0; i < pieces.transform().ChildCount(); ++i) {
    engine::SceneObject& piece = pieces.transform().Child(i)->object();
    // One draw is made per piece whatever the chance is. With rigidbodyChance at 30, draws 0 to 29
    // give a body and 30 to 99 do not; 0 gives none and 100 gives every piece one.
    const int r = engine().random().Range(0, 100);
    auto* unit = piece.Attach<DestructibleUnit>();
    if (rigidbodyChance > static_cast<float>(r)) {
      auto* collider = piece.Attach<engine::MeshCollider>();
      // A convex shape fills in hollows, so a notched piece collides as if the notch were solid.
      collider->SetConvex(true);
      if (values.material) collider->SetMaterial(*values.material);
      auto body = std::make_unique<engine::RigidBody>();
      body->constraints = engine::Freeze::All;
      // Each piece gets the group's full mass, not a share of it: ten pieces at mass 2 weigh 20
      // together.
      body->mass = values.mass;
      // Applied while the body is still outside the world, so its settings are complete before it
      // is attached.
      if (settling) settling->SettleLikeDebris(*body);
      piece.Attach(std::move(body));
    }
    // Called after the optional collider and body are attached, so the setup runs on a finished
    // piece. Pieces that drew no body go through it too.
    unit->DestructibleUnitSetup();
    // The maximum carries over from part to part and so covers the whole building; a piece without
    // a renderer adds nothing.
    if (const auto* renderer = piece.Find<engine::MeshRenderer>())
      longestPieceMaterialPath_ = std::max(longestPieceMaterialPath_, renderer->material.path.size());
    solidPart->shatteredPartList.push_back(unit);
  }
  solidPart->shatteredPartsParent = &pieces;
  // Runs once the health values, the piece list and the pieces' parent are all filled in. The loop
  // below counts on the pieces being hidden by then.
  solidPart->SolidPartSetup();
  // Now that the pieces are hidden (their bodies off, without pairs), at no cost.
  for (const auto& unit : solidPart->shatteredPartList)
    if (engine::RigidBody* body = unit ? unit->object().Find<engine::RigidBody>() : nullptr)
      body->SetTriggerFamily(family);
}

void BuildingManager::AlwaysSolidComponentAssignment() {
  engine::SceneObject* solid = alwaysSolidParent.get();
  if (!solid) return;
  // Resolved once for the whole walk. A negative result leaves the objects on their authored
  // layer, but they still get their colliders.
  const int32_t layer =
      engine::Physics::NameToLayer(engine(), ConstantContainer::LayerNames::ENEMY_AVOID_LOOK_LAYER);
  for (const engine::Transform* group : solid->transform().children())
    for (const engine::Transform* child : group->children()) {
      engine::SceneObject& object = child->object();
      // No rigid body is added and the collider is not made convex here, unlike those of the
      // breakable pieces.
      object.Attach<engine::MeshCollider>();
      if (layer >= 0) object.SetLayer(layer);
    }
}

}  // namespace gf::game
