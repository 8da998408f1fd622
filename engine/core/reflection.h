#pragma once
// Reflection of component and record fields, and of callable methods by name.
//
// Every component type registers its fields and methods once, beside the type:
//
//   void Bullet::Reflect(TypeBuilder<Bullet>& t) {
//     t.Field("damage", &Bullet::damage);
//     t.Field("rb", &Bullet::rb, kHidden);
//     t.Method("DisableBullet", &Bullet::DisableBullet);
//   }
//
// The same table drives scene loading, copying objects, the state dump, delayed calls by name and
// buttons bound to methods from data. Field kinds follow from the C++ member type (see ValueKind).
#include <cassert>
#include <concepts>
#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/asset_ref.h"
#include "engine/core/color.h"
#include "engine/core/enum_range.h"
#include "engine/core/ref.h"

namespace gf::engine {

class Component;
class SceneObject;
struct TypeInfo;
struct RecordInfo;

enum class ValueKind {
  Bool,          // bool
  Int,           // int32_t
  Float,         // float
  String,        // std::string
  Enum,          // an enum of 32-bit size, stored as its integer
  Vec2,          // glm::vec2
  Vec3,          // glm::vec3
  Color,         // Color
  Rotation,      // glm::quat, written in data as Euler degrees
  List,          // std::vector<element>
  Record,        // a plain struct with its own field list
  ObjectRef,     // Ref<SceneObject>
  ComponentRef,  // Ref<SomeComponent>
  Asset,         // AssetRef<SomeAsset>
};

const char* ValueKindName(ValueKind kind);

// How to reach and handle a value of one C++ type, without knowing the type.
struct ValueType {
  ValueKind kind{};
  std::string name;  // for messages: "float", "list of PooledObjectInfo", "reference to Bullet"
  void (*copy)(void* dst, const void* src) = nullptr;

  // List
  const ValueType* element = nullptr;
  size_t (*listSize)(const void*) = nullptr;
  void (*listResize)(void*, size_t) = nullptr;
  void* (*listAt)(void*, size_t) = nullptr;

  // Record
  const RecordInfo* (*record)() = nullptr;

  // ObjectRef and ComponentRef
  SceneObject* (*getObject)(const void*) = nullptr;
  void (*setObject)(void*, SceneObject*) = nullptr;
  Component* (*getComponent)(const void*) = nullptr;
  bool (*setComponent)(void*, Component*) = nullptr;  // false when the component has the wrong type
  const TypeInfo* (*componentType)() = nullptr;       // nullptr: any component

  // Enum: the values scene files may use, when the enum declares them (GF_ENUM_RANGE)
  bool enumBounded = false;
  int32_t enumFirst = 0, enumLast = 0;

  // Asset
  const char* assetKind = nullptr;
  const std::string& (*assetPath)(const void*) = nullptr;
  std::shared_ptr<void> (*getAsset)(const void*) = nullptr;
  void (*setAsset)(void*, std::string path, std::shared_ptr<void> asset) = nullptr;
};

enum FieldFlags : unsigned {
  kVisible = 0,            // designer-set: shown and written in scene files
  kHidden = 1u << 0,       // set by code; still loaded if present, dumped and copied
  kNotNegative = 1u << 1,  // a number (or every number of a vector) of 0 or more: masses, sizes, radii
};

struct FieldInfo {
  std::string name;
  const ValueType* type = nullptr;
  bool visible = true;
  bool notNegative = false;  // kNotNegative
  // Address of the field inside its owner. The owner is passed as `Component*` for component
  // fields and as the record's own pointer for record fields.
  std::function<void*(void*)> address;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component&)> call;
};

struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  const FieldInfo* FindField(std::string_view n) const;
};

struct TypeInfo {
  std::string name;
  std::unique_ptr<Component> (*create)() = nullptr;
  std::vector<FieldInfo> fields;  // base fields first
  std::vector<MethodInfo> methods;
  const FieldInfo* FindField(std::string_view n) const;
  const MethodInfo* FindMethod(std::string_view n) const;
};

// All component types by name, for loaders. Types are added by Register<T>() at start-up.
class TypeRegistry {
 public:
  static TypeRegistry& Get();
  void Add(const TypeInfo& type);
  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::unordered_map<std::string, const TypeInfo*> byName_;
};

template <class T>
concept ReflectedRecord = requires {
  T::ReflectRecord;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsAssetRef : std::false_type {};
template <class A>
struct IsAssetRef<AssetRef<A>> : std::true_type {
  using Asset = A;
};
template <class T>
struct IsVector : std::false_type {};
template <class E, class Alloc>
struct IsVector<std::vector<E, Alloc>> : std::true_type {
  using Element = E;
};

template <class T>
const TypeInfo& TypeInfoFor();
template <class T>
const RecordInfo& RecordInfoFor();

template <class M>
const ValueType* ValueTypeOf();

// Builds the field list of a component type or a record.
template <class T>
class FieldListBuilder {
 public:
  explicit FieldListBuilder(std::vector<FieldInfo>& out) : out_(out) {}

  template <class M, class C>
  FieldListBuilder& Field(std::string name, M C::*member, unsigned flags = kVisible) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the reflected type or a base");
    FieldInfo f;
    f.name = std::move(name);
    f.type = ValueTypeOf<M>();
    f.visible = (flags & kHidden) == 0;
    f.notNegative = (flags & kNotNegative) != 0;
    f.address = [member](void* owner) -> void* { return &(OwnerCast(owner)->*member); };
    out_.push_back(std::move(f));
    return *this;
  }

 private:
  static T* OwnerCast(void* owner) {
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<T*>(static_cast<Component*>(owner));
    } else {
      return static_cast<T*>(owner);
    }
  }
  std::vector<FieldInfo>& out_;
};

template <class T>
class TypeBuilder : public FieldListBuilder<T> {
 public:
  explicit TypeBuilder(TypeInfo& info) : FieldListBuilder<T>(info.fields), info_(info) {}

  // Methods that data may call by name (delayed calls, buttons, animation events).
  TypeBuilder& Method(std::string name, void (T::*fn)()) {
    info_.methods.push_back({std::move(name), [fn](Component& c) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  // Takes over the fields and methods of a reflected base component type.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeInfo& base = TypeInfoFor<B>();
    info_.fields.insert(info_.fields.begin(), base.fields.begin(), base.fields.end());
    info_.methods.insert(info_.methods.end(), base.methods.begin(), base.methods.end());
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
using RecordBuilder = FieldListBuilder<T>;

// Put in a component class body: names the type and declares its Reflect function, which the
// type's .cpp file defines.
//
// FrameHooks: a hook the type (or a base between it and Component) declares names a member of
// that class; one it leaves alone still names Component's.
#define GF_COMPONENT(T)                                                                                      \
 public:                                                                                                     \
  static constexpr const char* kTypeName = #T;                                                               \
  const ::gf::engine::TypeInfo& Type() const override {                                                      \
    return ::gf::engine::TypeInfoFor<T>();                                                                   \
  }                                                                                                          \
  static void Reflect(::gf::engine::TypeBuilder<T>& t);                                                      \
  uint8_t FrameHooks() const override {                                                                      \
    using Hook = void (::gf::engine::Component::*)();                                                        \
    return (std::is_same_v<decltype(&T::OnFrame), Hook> ? 0 : ::gf::engine::Component::kFrameHook) |         \
           (std::is_same_v<decltype(&T::OnPhysicsStep), Hook> ? 0                                            \
                                                              : ::gf::engine::Component::kPhysicsStepHook) | \
           (std::is_same_v<decltype(&T::OnLateFrame), Hook> ? 0 : ::gf::engine::Component::kLateFrameHook);  \
  }                                                                                                          \
                                                                                                             \
 private:

// Put in a plain record struct: declares its field list, defined in a .cpp file.
#define GF_RECORD(T)                           \
  static constexpr const char* kTypeName = #T; \
  static constexpr bool ReflectRecord = true;  \
  static void Reflect(::gf::engine::RecordBuilder<T>& t);

template <class T>
const TypeInfo& TypeInfoFor() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.name = T::kTypeName;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      i.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    TypeBuilder<T> b(i);
    T::Reflect(b);
    assert(!i.FindField("type") &&
           "a component field may not be called \"type\": scene files name the component with it");
    return i;
  }();
  return info;
}

template <class T>
const RecordInfo& RecordInfoFor() {
  static const RecordInfo info = [] {
    RecordInfo i;
    i.name = T::kTypeName;
    RecordBuilder<T> b(i.fields);
    T::Reflect(b);
    return i;
  }();
  return info;
}

// Registers a component type so loaders can find it by name.
template <class T>
void Register() {
  TypeRegistry::Get().Add(TypeInfoFor<T>());
}

template <class M>
const ValueType* ValueTypeOf() {
  static const ValueType vt = [] {
    ValueType v;
    v.copy = [](void* d, const void* s) { *static_cast<M*>(d) = *static_cast<const M*>(s); };
    if constexpr (std::is_same_v<M, bool>) {
      v.kind = ValueKind::Bool;
      v.name = "bool";
    } else if constexpr (std::is_same_v<M, int32_t>) {
      v.kind = ValueKind::Int;
      v.name = "integer";
    } else if constexpr (std::is_same_v<M, float>) {
      v.kind = ValueKind::Float;
      v.name = "number";
    } else if constexpr (std::is_same_v<M, std::string>) {
      v.kind = ValueKind::String;
      v.name = "string";
    } else if constexpr (std::is_enum_v<M>) {
      static_assert(sizeof(M) == sizeof(int32_t), "reflected enums are stored as 32-bit integers");
      v.kind = ValueKind::Enum;
      v.name = "enum (integer)";
      if constexpr (requires { ReflectedEnumRange(M{}); }) {
        constexpr EnumRange range = ReflectedEnumRange(M{});
        v.enumBounded = true;
        v.enumFirst = range.first;
        v.enumLast = range.last;
      }
    } else if constexpr (std::is_same_v<M, glm::vec2>) {
      v.kind = ValueKind::Vec2;
      v.name = "2-number array";
    } else if constexpr (std::is_same_v<M, glm::vec3>) {
      v.kind = ValueKind::Vec3;
      v.name = "3-number array";
    } else if constexpr (std::is_same_v<M, Color>) {
      v.kind = ValueKind::Color;
      v.name = "colour";
    } else if constexpr (std::is_same_v<M, glm::quat>) {
      v.kind = ValueKind::Rotation;
      v.name = "rotation (Euler degrees)";
    } else if constexpr (IsVector<M>::value) {
      using E = typename IsVector<M>::Element;
      static_assert(!std::is_same_v<E, bool>, "use std::vector<int32_t> for lists of flags");
      v.kind = ValueKind::List;
      v.element = ValueTypeOf<E>();
      v.name = "list of " + v.element->name;
      v.listSize = [](const void* p) { return static_cast<const M*>(p)->size(); };
      v.listResize = [](void* p, size_t n) { static_cast<M*>(p)->resize(n); };
      v.listAt = [](void* p, size_t i) -> void* { return &(*static_cast<M*>(p))[i]; };
    } else if constexpr (ReflectedRecord<M>) {
      v.kind = ValueKind::Record;
      v.name = M::kTypeName;
      v.record = [] { return &RecordInfoFor<M>(); };
    } else if constexpr (IsRef<M>::value) {
      using Target = typename IsRef<M>::Target;
      if constexpr (std::is_same_v<Target, SceneObject>) {
        v.kind = ValueKind::ObjectRef;
        v.name = "object reference";
        v.getObject = [](const void* p) { return static_cast<const M*>(p)->get(); };
        v.setObject = [](void* p, SceneObject* o) { *static_cast<M*>(p) = o; };
      } else {
        static_assert(std::is_base_of_v<Component, Target>, "references point at objects or components");
        v.kind = ValueKind::ComponentRef;
        if constexpr (std::is_same_v<Target, Component>) {
          v.name = "reference to any component";
        } else {
          v.name = std::string("reference to ") + Target::kTypeName;
        }
        v.getComponent = [](const void* p) -> Component* { return static_cast<const M*>(p)->get(); };
        v.setComponent = [](void* p, Component* c) {
          Target* t = c ? dynamic_cast<Target*>(c) : nullptr;
          *static_cast<M*>(p) = t;
          return c == nullptr || t != nullptr;
        };
        if constexpr (!std::is_same_v<Target, Component>)
          v.componentType = [] { return &TypeInfoFor<Target>(); };
      }
    } else if constexpr (IsAssetRef<M>::value) {
      using A = typename IsAssetRef<M>::Asset;
      v.kind = ValueKind::Asset;
      v.assetKind = A::kAssetKind;
      v.name = std::string(A::kAssetKind) + " asset";
      v.assetPath = [](const void* p) -> const std::string& { return static_cast<const M*>(p)->path; };
      v.getAsset = [](const void* p) -> std::shared_ptr<void> { return static_cast<const M*>(p)->asset; };
      v.setAsset = [](void* p, std::string path, std::shared_ptr<void> a) {
        auto* r = static_cast<M*>(p);
        r->path = std::move(path);
        r->asset = std::static_pointer_cast<A>(a);
      };
    } else {
      static_assert(sizeof(M) == 0, "this member type cannot be reflected");
    }
    return v;
  }();
  return &vt;
}

}  // namespace gf::engine
