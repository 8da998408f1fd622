/*
 * Finds reflected fields, methods and component types by name. Fields and methods are searched in
 * list order, so the first of two equal names wins; the registry hashes type names instead.
 */
#include "engine/core/reflection.h"

#include <algorithm>

namespace gf::engine {

const char* ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool:
      return "bool";
    case ValueKind::Int:
      return "integer";
    case ValueKind::Float:
      return "number";
    case ValueKind::String:
      return "string";
    case ValueKind::Enum:
      return "enum";
    case ValueKind::Vec2:
      return "vec2";
    case ValueKind::Vec3:
      return "vec3";
    case ValueKind::Color:
      return "colour";
    case ValueKind::Rotation:
      return "rotation";
    case ValueKind::List:
      return "list";
    case ValueKind::Record:
      return "record";
    case ValueKind::ObjectRef:
      return "object reference";
    case ValueKind::ComponentRef:
      return "component reference";
    case ValueKind::Asset:
      return "asset";
  }
  return "?";
}

const FieldInfo* RecordInfo::FindField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// TypeBuilder::Base puts base fields in front, so a name shared with a base finds the base's
// field.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// Base appends methods, so for a shared name the earlier of the Base and Method calls in Reflect
// wins.
const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
  // Built on first use, so a registration during static initialisation finds it ready.
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Add(const TypeInfo& type) {
  // Stores a pointer, so `type` must outlive the registry's use of it; a later type of the same
  // name replaces the earlier.
  byName_[type.name] = &type;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [_, t] : byName_) out.push_back(t);
  // The hash map has no set order; sorting by name makes the result repeatable.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

}  // namespace gf::engine
