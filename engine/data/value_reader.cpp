/*
 * Fills reflected fields from JSON by a recursive walk that follows each field's type description.
 * Read switches on the kind of value: lists and records recurse, and ReadFields matches JSON keys
 * to field names. References are looked up while reading, so the objects and components they name
 * must already exist. A failure writes one message and returns false through every caller, which
 * ends the walk; values stored before it stay stored.
 */
#include "engine/data/value_reader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/asset_library.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

using nlohmann::json;

std::string DescribeJson(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case json::value_t::string: {
      std::string s = v.get<std::string>();
      // Long strings are cut to 40 bytes to keep the message short.
      if (s.size() > 40) s = s.substr(0, 40) + "...";
      return "string \"" + s + "\"";
    }
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "number " + v.dump();
    case json::value_t::array:
      return "an array of " + std::to_string(v.size());
    case json::value_t::object:
      return "an object";
    default:
      return "a JSON value";
  }
}

static bool IsPlainWord(const std::string& s) {
  if (s.empty()) return false;
  // isalnum is undefined for negative values, and a plain char from a non-ASCII name may be
  // negative, hence the cast.
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::string JsonPathMember(const std::string& base, const std::string& member) {
  // dump() adds the quotes and escapes any quote inside the name. An empty name also comes here
  // and shows as [""].
  if (!IsPlainWord(member)) return base + "[" + json(member).dump() + "]";
  // At the top of the file the base is empty, and the member stands without a leading dot.
  return base.empty() ? member : base + "." + member;
}

std::string JsonPathIndex(const std::string& base, size_t index) {
  return base + "[" + std::to_string(index) + "]";
}

namespace {

// Bundles the context and the error text for one read. Both are references, so a Reader must not
// outlive the call that made it.
struct Reader {
  const ReadContext& ctx;
  std::string& error;

  // The result is false in every case, so a caller can report and leave in one return statement.
  bool Fail(const std::string& path, const std::string& what) {
    error = ctx.file + ": " + path + ": " + what;
    return false;
  }
  bool Expected(const std::string& path, const std::string& expected, const json& found) {
    return Fail(path, "expected " + expected + ", found " + DescribeJson(found));
  }

  // A finite number that fits a float: 1e39 would become infinity without a word.
  bool Float(const json& v, const std::string& path, float& out) {
    if (!v.is_number()) return Expected(path, "a number", v);
    // The range is tested on the double, because converting a double beyond float's range is
    // undefined. Whole numbers such as 2 are accepted too.
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
      return Fail(path, "number " + v.dump() + " is too large for a 32-bit float");
    out = static_cast<float>(d);
    return true;
  }

  bool Numbers(const json& v, const std::string& path, size_t n, float* out, const std::string& expected) {
    // The size is checked before anything is stored, so out needs room for exactly n floats.
    if (!v.is_array() || v.size() != n) return Expected(path, expected, v);
    // Each number is stored as it is read: if the third one fails, the first two have already
    // changed.
    for (size_t i = 0; i < n; ++i)
      if (!Float(v[i], JsonPathIndex(path, i), out[i])) return false;
    return true;
  }

  // Masses, sizes and radii: the engine cannot use a negative one, so the file is wrong.
  bool CheckNotNegative(const ValueType& type, const void* address, const std::string& path) {
    // Takes a double so that float and int fields share one message; its false is the result of
    // the whole check.
    const auto negative = [&](const std::string& at, double value) {
      char text[32];
      std::snprintf(text, sizeof text, "%g", value);
      return Fail(at, std::string("must be 0 or more, found ") + text);
    };
    // Looks at the value already stored at address, so it must run after Read has succeeded. Kinds
    // not listed pass unchecked.
    switch (type.kind) {
      case ValueKind::Float:
        if (const float f = *static_cast<const float*>(address); f < 0) return negative(path, f);
        return true;
      case ValueKind::Int:
        if (const int32_t n = *static_cast<const int32_t*>(address); n < 0) return negative(path, n);
        return true;
      case ValueKind::Vec2:
      case ValueKind::Vec3: {
        const float* f = static_cast<const float*>(address);
        for (size_t i = 0; i < (type.kind == ValueKind::Vec2 ? 2u : 3u); ++i)
          if (f[i] < 0) return negative(JsonPathIndex(path, i), f[i]);
        return true;
      }
      default:
        return true;
    }
  }

  bool Integer(const json& v, const std::string& path, int32_t& out, const std::string& expected) {
    if (v.is_number_integer() || v.is_number_unsigned()) {
      // An unsigned value above the int64 range wraps here: 18446744073709551615 becomes -1, which
      // the signed test below would accept. The test on the unsigned value catches it first.
      const int64_t n = v.get<int64_t>();
      if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
        return Fail(path, "number " + v.dump() + " does not fit a 32-bit integer");
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return Fail(path, "number " + v.dump() + " does not fit a 32-bit integer");
      out = static_cast<int32_t>(n);
      return true;
    }
    if (v.is_number_float()) {
      const double d = v.get<double>();
      // A float without a fraction counts as an integer: 4.0 is stored as 4, while 4.5 falls
      // through to the error. The size test keeps the cast within int32 range.
      if (std::floor(d) == d && std::abs(d) < 2147483648.0) {
        out = static_cast<int32_t>(d);
        return true;
      }
    }
    return Expected(path, expected, v);
  }

  // Gives -1 for a character that is no hex digit; callers must test for it before using the
  // result.
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool ReadColor(const json& v, const std::string& path, Color& out) {
    static const std::string expected =
        "a colour [r, g, b] or [r, g, b, a] (0..1) or \"#rrggbb\" / \"#rrggbbaa\"";
    if (v.is_string()) {
      const std::string s = v.get<std::string>();
      // Seven characters are '#' with three pairs, nine are '#' with four, so the loop below finds
      // two digits for every channel.
      if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return Expected(path, expected, v);
      float ch[4] = {1.f, 1.f, 1.f, 1.f};
      // With 7 characters i ends at 2 and alpha keeps its 1; with 9 it reaches 3. "#ff8000" gives
      // 1, 128 / 255 = about 0.502, and 0.
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return Expected(path, expected, v);
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.f;
      }
      out = Color(ch[0], ch[1], ch[2], ch[3]);
      return true;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return Expected(path, expected, v);
    float ch[4] = {1.f, 1.f, 1.f, 1.f};
    // The size is known to be 3 or 4 here, so it fits ch; with 3 the alpha stays 1.
    if (!Numbers(v, path, v.size(), ch, expected)) return false;
    out = Color(ch[0], ch[1], ch[2], ch[3]);
    return true;
  }

  // Null means the error is already set, so callers just return false. The contains test must come
  // before v["ref"], since reading a missing key of a const JSON object is undefined.
  SceneObject* FindRef(const json& v, const std::string& path, const std::string& expected) {
    if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string()) {
      Expected(path, expected, v);
      return nullptr;
    }
    // Other keys are refused, so a misspelt "component" is reported instead of silently choosing a
    // component by fit.
    for (const auto& [key, _] : v.items())
      if (key != "ref" && key != "component") {
        Fail(JsonPathMember(path, key), "unknown member of a reference (expected \"ref\" and \"component\")");
        return nullptr;
      }
    const std::string target = v["ref"].get<std::string>();
    std::string whyNot;
    SceneObject* o = ctx.root.Find(target, whyNot);
    if (!o) Fail(path, "broken reference '" + target + "': " + whyNot);
    return o;
  }

  bool ReadObjectRef(const ValueType& type, void* address, const json& v, const std::string& path) {
    if (v.is_null()) {
      type.setObject(address, nullptr);
      return true;
    }
    // FindRef accepts a "component" key, so an object field has to refuse it beforehand.
    if (v.is_object() && v.contains("component"))
      return Fail(path, "this field holds an object reference; drop \"component\"");
    SceneObject* o = FindRef(v, path, "an object reference {\"ref\": \"/Path/To/Object\"} or null");
    if (!o) return false;
    type.setObject(address, o);
    return true;
  }

  // The field's type decides through setComponent whether a component fits; a false result means
  // it does not. A reference with a type name looks for exactly that type, one without tries the
  // object's components in order.
  bool ReadComponentRef(const ValueType& type, void* address, const json& v, const std::string& path) {
    if (v.is_null()) {
      type.setComponent(address, nullptr);
      return true;
    }
    SceneObject* o =
        FindRef(v, path, "a component reference {\"ref\": \"/Path\", \"component\": \"Type\"} or null");
    if (!o) return false;
    const std::string target = v["ref"].get<std::string>();
    if (v.contains("component")) {
      if (!v["component"].is_string())
        return Expected(JsonPathMember(path, "component"), "a type name", v["component"]);
      const std::string name = v["component"].get<std::string>();
      // Tells a type name that does not exist at all from a known type that this object lacks.
      if (!TypeRegistry::Get().Find(name)) return Fail(path, "unknown component type '" + name + "'");
      // The first component of that type decides: if it does not fit the field, reading fails and
      // no further one is tried.
      for (const auto& c : o->components())
        if (c->Type().name == name) {
          if (!type.setComponent(address, c.get()))
            return Fail(path, "component " + name + " on '" + target +
                                  "' does not fit the field (it holds a " + type.name + ")");
          return true;
        }
      return Fail(path, "broken reference: '" + target + "' has no " + name + " component");
    }
    // No type named: the first component of the object that fits the field.
    for (const auto& c : o->components())
      if (type.setComponent(address, c.get())) return true;
    // No component fitted, so the field is set to null before the failure is reported.
    type.setComponent(address, nullptr);
    return Fail(path, "broken reference: '" + target + "' has no component that fits a " + type.name);
  }

  // Accepts null, a path string or, for template fields, {"template": path}. Null and an empty
  // path both clear the field.
  bool ReadAsset(const ValueType& type, void* address, const json& v, const std::string& path) {
    const std::string kind = type.assetKind;
    std::string assetPath;
    if (v.is_null()) {
      type.setAsset(address, {}, nullptr);
      return true;
    }
    if (v.is_string()) {
      assetPath = v.get<std::string>();
    } else if (v.is_object() && v.size() == 1 && v.contains("template") && v["template"].is_string()) {
      if (kind != "template") return Fail(path, "expected a " + kind + " asset path, found a template");
      assetPath = v["template"].get<std::string>();
    } else {
      return Expected(
          path, "a " + kind + " asset path string" + (kind == "template" ? " or {\"template\": path}" : ""),
          v);
    }
    if (assetPath.empty()) {
      type.setAsset(address, {}, nullptr);
      return true;
    }
    // The path is checked before the loader question, so a bad path fails even in a run that loads
    // nothing.
    if (std::string problem = AssetLibrary::PathProblem(assetPath); !problem.empty())
      return Fail(path, "'" + assetPath + "': " + problem);
    std::shared_ptr<void> asset;
    // A kind this program has no loader for (a headless run without a renderer) keeps its path.
    if (ctx.engine && ctx.engine->assets().HasLoader(kind)) {
      std::string why;
      asset = ctx.engine->assets().Load(kind, assetPath, why);
      if (!asset) return Fail(path, "cannot load " + kind + " '" + assetPath + "': " + why);
    }
    // Without a loader asset is still null here, and the field gets the path alone.
    type.setAsset(address, assetPath, std::move(asset));
    return true;
  }

  bool ReadFields(const std::vector<FieldInfo>& fields, const std::string& owner, void* object, const json& v,
                  const std::string& path, bool skipComponentKeys, bool hasEnabledField) {
    // The walk goes over the JSON's keys, not over the fields, so a field the file does not name
    // keeps the value it had.
    for (const auto& [key, value] : v.items()) {
      // Only component objects skip these keys; in a record "type" and "enabled" are ordinary
      // field names. A component type with its own "enabled" field gets that key as a field.
      if (skipComponentKeys && (key == "type" || (key == "enabled" && !hasEnabledField))) continue;
      const FieldInfo* field = nullptr;
      for (const auto& f : fields)
        if (f.name == key) field = &f;
      const std::string fieldPath = JsonPathMember(path, key);
      if (!field) {
        std::string names;
        for (const auto& f : fields) names += (names.empty() ? "" : ", ") + f.name;
        return Fail(fieldPath,
                    "unknown field of " + owner + " (its fields: " + (names.empty() ? "none" : names) + ")");
      }
      void* address = field->address(object);
      if (!Read(*field->type, address, value, fieldPath)) return false;
      // The check reads the field back, so a refused negative value has already been stored when
      // the error is returned.
      if (field->notNegative && !CheckNotNegative(*field->type, address, fieldPath)) return false;
    }
    return true;
  }

  // address must point at a live value of the type that the description names; the casts below do
  // not check it.
  bool Read(const ValueType& type, void* address, const json& v, const std::string& path) {
    switch (type.kind) {
      case ValueKind::Bool:
        if (!v.is_boolean()) return Expected(path, "true or false", v);
        *static_cast<bool*>(address) = v.get<bool>();
        return true;
      case ValueKind::Int:
        return Integer(v, path, *static_cast<int32_t*>(address), "integer");
      case ValueKind::Enum: {
        int32_t n = 0;
        if (!Integer(v, path, n, "an enum value as an integer")) return false;
        // Only enums with known bounds are range-checked; both ends are allowed.
        if (type.enumBounded && (n < type.enumFirst || n > type.enumLast))
          return Fail(path, "enum value " + std::to_string(n) + " is out of range (" +
                                std::to_string(type.enumFirst) + ".." + std::to_string(type.enumLast) + ")");
        std::memcpy(address, &n, sizeof n);  // enums are 32-bit (checked where reflected)
        return true;
      }
      case ValueKind::Float:
        return Float(v, path, *static_cast<float*>(address));
      case ValueKind::String:
        if (!v.is_string()) return Expected(path, "a string", v);
        *static_cast<std::string*>(address) = v.get<std::string>();
        return true;
      case ValueKind::Vec2:
        return Numbers(v, path, 2, &static_cast<glm::vec2*>(address)->x, "[x, y]");
      case ValueKind::Vec3:
        return Numbers(v, path, 3, &static_cast<glm::vec3*>(address)->x, "[x, y, z]");
      case ValueKind::Color:
        return ReadColor(v, path, *static_cast<Color*>(address));
      // The file holds degrees while the field holds a quaternion, so the angles are read into a
      // temporary first.
      case ValueKind::Rotation: {
        glm::vec3 e;
        if (!Numbers(v, path, 3, &e.x, "Euler angles [x, y, z] in degrees")) return false;
        *static_cast<glm::quat*>(address) = EulerToQuat(e);
        return true;
      }
      case ValueKind::List: {
        if (!v.is_array()) return Expected(path, "an array (" + type.name + ")", v);
        // The list takes the array's length before any element is read, so that listAt has an
        // element to point at. An array of 2 leaves a list of 2, and an empty array empties it.
        type.listResize(address, v.size());
        for (size_t i = 0; i < v.size(); ++i)
          if (!Read(*type.element, type.listAt(address, i), v[i], JsonPathIndex(path, i))) return false;
        return true;
      }
      case ValueKind::Record: {
        if (!v.is_object()) return Expected(path, "an object (record " + type.name + ")", v);
        const RecordInfo* r = type.record();
        return ReadFields(r->fields, "record " + r->name, address, v, path, false, false);
      }
      case ValueKind::ObjectRef:
        return ReadObjectRef(type, address, v, path);
      case ValueKind::ComponentRef:
        return ReadComponentRef(type, address, v, path);
      case ValueKind::Asset:
        return ReadAsset(type, address, v, path);
    }
    // Reached only by a kind that has no case above.
    return Fail(path, "this field kind cannot be read");
  }
};

}  // namespace

bool ReadValue(const ValueType& type, void* address, const json& value, const std::string& jsonPath,
               const ReadContext& ctx, std::string& error) {
  return Reader{ctx, error}.Read(type, address, value, jsonPath);
}

bool ReadComponentFields(Component& component, const json& object, const std::string& jsonPath,
                         const ReadContext& ctx, std::string& error) {
  const TypeInfo& t = component.Type();
  Reader r{ctx, error};
  // When the type has its own "enabled" field, the key sets that field and the component's flag is
  // left alone.
  const bool hasEnabledField = t.FindField("enabled") != nullptr;
  if (!hasEnabledField && object.contains("enabled")) {
    if (!object["enabled"].is_boolean())
      return r.Expected(JsonPathMember(jsonPath, "enabled"), "true or false", object["enabled"]);
    // The flag is set before the fields are read, so it stays changed even if a field then fails.
    component.SetEnabled(object["enabled"].get<bool>());
  }
  // Component fields are addressed through the Component base pointer.
  return r.ReadFields(t.fields, t.name, static_cast<void*>(&component), object, jsonPath, true,
                      hasEnabledField);
}

}  // namespace gf::engine
