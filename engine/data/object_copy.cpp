/*
 * Duplicates an object subtree inside a scene in two passes. CopyTree first makes all the objects
 * and components and records each original with its copy in a map; CopyObjectForBuild then copies
 * the reflected fields and uses that map to redirect references. The public copy functions end
 * with FinishBuild, and those that take a world placement apply it before that call.
 */
#include "engine/data/object_copy.h"

#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/object_template.h"

namespace gf::engine {

namespace {

// Original object or component -> its copy.
using CopyMap = std::unordered_map<const void*, void*>;

// Whether a value of this type can hold a reference (so a copied value must be remapped).
bool HoldsReferences(const ValueType& type) {
  // The answer depends only on the type, so it is worked out once per type. The recursion below
  // adds entries to this map too, so the result is stored by a fresh lookup at the end, not
  // through a held iterator.
  static std::unordered_map<const ValueType*, bool> cache;
  if (auto it = cache.find(&type); it != cache.end()) return it->second;
  bool holds = false;
  switch (type.kind) {
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef:
      holds = true;
      break;
    case ValueKind::List:
      holds = HoldsReferences(*type.element);
      break;
    case ValueKind::Record:
      for (const auto& f : type.record()->fields) holds = holds || HoldsReferences(*f.type);
      break;
    default:
      break;
  }
  cache[&type] = holds;
  return holds;
}

// Points references at copies where their target was copied too.
void Remap(const ValueType& type, void* value, const CopyMap& map) {
  // Handles one value in place and descends into lists and records. A target that is not in the
  // map, such as null or an object outside the subtree, leaves the reference as copied.
  switch (type.kind) {
    case ValueKind::ObjectRef:
      if (auto it = map.find(type.getObject(value)); it != map.end())
        type.setObject(value, static_cast<SceneObject*>(it->second));
      break;
    case ValueKind::ComponentRef:
      if (auto it = map.find(type.getComponent(value)); it != map.end())
        type.setComponent(value, static_cast<Component*>(it->second));
      break;
    case ValueKind::List:
      for (size_t i = 0, n = type.listSize(value); i < n; ++i)
        Remap(*type.element, type.listAt(value, i), map);
      break;
    case ValueKind::Record:
      for (const auto& f : type.record()->fields)
        if (HoldsReferences(*f.type)) Remap(*f.type, f.address(value), map);
      break;
    default:
      break;
  }
}

// Remembers which component to read from and which to write to until the field pass runs.
struct ComponentPair {
  const Component* original;
  Component* copy;
};

// Works parent first, so each child can be created under its parent's copy. Components are
// attached with default field values here; their fields wait until the map is complete.
void CopyTree(const SceneObject& original, Scene& scene, SceneObject* parent, CopyMap& map,
              std::vector<ComponentPair>& components) {
  SceneObject* copy = scene.CreateObjectForBuild(original.name(), parent);
  map.emplace(&original, copy);
  if (!original.IsActive()) copy->Activate(false);
  copy->SetLayer(original.layer());
  const Transform& from = original.transform();
  Transform& to = copy->transform();
  to.SetLocalPosition(from.localPosition());
  to.SetLocalRotation(from.localRotation());
  to.SetLocalScale(from.localScale());
  for (const auto& c : original.components()) {
    // Destroyed components and children get no copy and no map entry.
    if (c->isDestroyed()) continue;
    const TypeInfo& type = c->Type();
    assert(type.create && "CopyObject: a component type without a default constructor cannot be copied");
    Component* made = copy->Attach(type.create());
    if (!c->enabled()) made->SetEnabled(false);
    map.emplace(c.get(), made);
    components.push_back({c.get(), made});
  }
  for (const Transform* child : from.children())
    if (!child->object().isDestroyed()) CopyTree(child->object(), scene, copy, map, components);
}

}  // namespace

// Runs no FinishBuild itself: the caller can still place the root before hooks see it.
SceneObject* CopyObjectForBuild(const SceneObject& original, Scene& scene, SceneObject* parent) {
  CopyMap map;
  std::vector<ComponentPair> components;
  CopyTree(original, scene, parent, map, components);
  // Fields last: a reference may point at any copy of the subtree.
  for (const ComponentPair& pair : components) {
    // The field accessors take a mutable pointer, but the original is only read through it.
    auto* src = const_cast<void*>(static_cast<const void*>(pair.original));
    void* dst = static_cast<void*>(pair.copy);
    for (const FieldInfo& f : pair.original->Type().fields) {
      void* to = f.address(dst);
      // The plain copy still points at the originals. If A's field refers to its child B, it holds
      // B here, and Remap then turns it into B's copy.
      f.type->copy(to, f.address(src));
      if (HoldsReferences(*f.type)) Remap(*f.type, to, map);
    }
  }
  // CopyTree records the root before anything else, so this lookup cannot fail.
  return static_cast<SceneObject*>(map.at(&original));
}

SceneObject* CopyObject(const SceneObject& original, Scene& scene, SceneObject* parent) {
  SceneObject* copy = CopyObjectForBuild(original, scene, parent);
  scene.FinishBuild(*copy);
  return copy;
}

SceneObject* CopyObject(const SceneObject& original, Scene& scene, SceneObject* parent,
                        const glm::vec3& position, const glm::quat& rotation) {
  SceneObject* copy = CopyObjectForBuild(original, scene, parent);
  // Must come before FinishBuild, or hooks that run there would see the original's local placement
  // instead of the requested one.
  copy->transform().SetPositionAndRotation(position, rotation);
  scene.FinishBuild(*copy);
  return copy;
}

SceneObject* CopyTemplate(const ObjectTemplate& source, Scene& scene, SceneObject* parent,
                          const glm::vec3& position, const glm::quat& rotation) {
  return CopyObject(source.root(), scene, parent, position, rotation);
}

}  // namespace gf::engine
