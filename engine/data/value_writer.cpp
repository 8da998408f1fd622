/*
 * Turns reflected values, components and whole scenes into nlohmann JSON by walking type
 * descriptions beside raw memory. WriteValue switches on the kind of a value and calls itself for
 * list elements, and through RecordFields for record fields, so nesting follows the data.
 * WriteSceneJson starts at the roots and WriteObject recurses through the children, leaving out
 * destroyed objects and components. The const_casts are there because the accessors take a mutable
 * pointer; the values are only read.
 */
#include "engine/data/value_writer.h"

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

using nlohmann::json;

// Needs n floats lying side by side from v, which is why callers pass the address of a vector's x.
static json Vec(const float* v, int n) {
  json a = json::array();
  for (int i = 0; i < n; ++i) a.push_back(v[i] + 0.f);  // + 0.f: no -0 in files
  return a;
}

static json RecordFields(const RecordInfo& r, const void* record) {
  json out = json::object();
  for (const auto& f : r.fields) out[f.name] = WriteValue(*f.type, f.address(const_cast<void*>(record)));
  return out;
}

// The address must hold the very type that the kind names, since each case casts without checking.
json WriteValue(const ValueType& type, const void* p) {
  switch (type.kind) {
    case ValueKind::Bool:
      return *static_cast<const bool*>(p);
    case ValueKind::Int:
      return *static_cast<const int32_t*>(p);
    // An enum goes out as its 32-bit number, not as the enumerator's name.
    case ValueKind::Enum:
      return *static_cast<const int32_t*>(p);
    case ValueKind::Float:
      return *static_cast<const float*>(p);
    case ValueKind::String:
      return *static_cast<const std::string*>(p);
    case ValueKind::Vec2:
      return Vec(&static_cast<const glm::vec2*>(p)->x, 2);
    case ValueKind::Vec3:
      return Vec(&static_cast<const glm::vec3*>(p)->x, 3);
    case ValueKind::Color: {
      const Color& c = *static_cast<const Color*>(p);
      return json::array({c.r, c.g, c.b, c.a});
    }
    case ValueKind::Rotation: {
      const glm::vec3 e = QuatToEuler(*static_cast<const glm::quat*>(p));
      return Vec(&e.x, 3);
    }
    case ValueKind::List: {
      json a = json::array();
      const size_t n = type.listSize(p);
      for (size_t i = 0; i < n; ++i)
        a.push_back(WriteValue(*type.element, type.listAt(const_cast<void*>(p), i)));
      return a;
    }
    case ValueKind::Record:
      return RecordFields(*type.record(), p);
    case ValueKind::ObjectRef: {
      // A reference to nothing becomes null, not an object with an empty path.
      const SceneObject* o = type.getObject(p);
      return o ? json{{"ref", o->Path()}} : json(nullptr);
    }
    case ValueKind::ComponentRef: {
      const Component* c = type.getComponent(p);
      return c ? json{{"ref", c->object().Path()}, {"component", c->Type().name}} : json(nullptr);
    }
    case ValueKind::Asset: {
      const std::string& path = type.assetPath(p);
      return path.empty() ? json(nullptr) : json(path);
    }
  }
  return nullptr;
}

json WriteComponentFields(const Component& component) {
  json out = json::object();
  auto* owner = const_cast<void*>(static_cast<const void*>(&component));
  for (const auto& f : component.Type().fields) out[f.name] = WriteValue(*f.type, f.address(owner));
  return out;
}

static json WriteObject(const SceneObject& o) {
  const Transform& t = o.transform();
  const glm::vec3 euler = t.localEulerDegrees();
  json j = {{"name", o.name()},
            {"active", o.IsActive()},
            {"layer", o.layer()},
            {"position", Vec(&t.localPosition().x, 3)},
            {"rotation", Vec(&euler.x, 3)},
            {"scale", Vec(&t.localScale().x, 3)}};
  json comps = json::array();
  for (const auto& c : o.components()) {
    if (c->isDestroyed()) continue;
    json cj = WriteComponentFields(*c);
    // Set after the fields, so the component's type name wins over a reflected field called type.
    cj["type"] = c->Type().name;
    // Written only for a disabled component, and only when its type reflects no field called
    // enabled, whose value this would overwrite.
    if (!c->enabled() && !c->Type().FindField("enabled")) cj["enabled"] = false;
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) j["components"] = std::move(comps);
  json children = json::array();
  // Skipping a destroyed child drops its whole subtree, since the recursion never enters it.
  for (const Transform* child : t.children())
    if (!child->object().isDestroyed()) children.push_back(WriteObject(child->object()));
  if (!children.empty()) j["children"] = std::move(children);
  return j;
}

json WriteSceneJson(const Scene& scene) {
  json objects = json::array();
  for (const SceneObject* r : scene.roots())
    if (!r->isDestroyed()) objects.push_back(WriteObject(*r));
  return {{"name", scene.name()}, {"objects", std::move(objects)}};
}

}  // namespace gf::engine
