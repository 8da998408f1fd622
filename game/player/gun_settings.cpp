/*
 * Turns a gun's JSON text into a checked GunSettings, or into nullptr and a one-line error. The
 * loader resolves the asset path, the file is read whole, and the parser then walks the reflected
 * field list: each field must be present with a fitting type, each key must name a field, and last
 * the values must pass their ranges. The first fault ends the work, so half-filled settings are
 * not handed out.
 */
#include "game/player/gun_settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/asset_library.h"

namespace gf::game {

// These names are also the JSON keys, since ParseGunSettings walks this list. A field added here
// becomes required in every settings file, and a member left out here is rejected as unknown when
// a file names it.
void GunSettings::Reflect(engine::RecordBuilder<GunSettings>& t) {
  t.Field("gunType", &GunSettings::gunType);
  t.Field("bulletType", &GunSettings::bulletType);
  t.Field("recoilAngle", &GunSettings::recoilAngle);
  t.Field("hitDamage", &GunSettings::hitDamage);
  t.Field("bulletSpeed", &GunSettings::bulletSpeed);
  t.Field("fireRate", &GunSettings::fireRate);
  t.Field("bulletCapacite", &GunSettings::bulletCapacite);
  t.Field("spread", &GunSettings::spread);
  t.Field("spreadStateCount", &GunSettings::spreadStateCount);
}

namespace {

using engine::ValueKind;
using Json = nlohmann::json;

// Writes one number of the file into a field; returns what was wrong, or empty.
std::string ReadField(const engine::FieldInfo& field, const Json& value, GunSettings& out) {
  // The field is written through an untyped address, so its kind must match the member's real
  // type; enums are written as 32-bit integers.
  void* at = field.address(&out);
  switch (field.type->kind) {
    case ValueKind::Float:
      if (!value.is_number()) return "expected a number";
      *static_cast<float*>(at) = value.get<float>();
      return {};
    case ValueKind::Int:
    case ValueKind::Enum:
      if (!value.is_number_integer()) return "expected an integer";
      *static_cast<int32_t*>(at) = value.get<int32_t>();
      return {};
    default:
      return std::string("field kind ") + engine::ValueKindName(field.type->kind) + " is not readable here";
  }
}

// What the firing code relies on; returns the first fault, or empty.
std::string CheckValues(const GunSettings& s) {
  int gun = static_cast<int>(s.gunType);
  int bullet = static_cast<int>(s.bulletType);
  if (gun < 0 || gun > 4) return "gunType " + std::to_string(gun) + " is not a gun (0 to 4)";
  // ReadField stores raw integers in the enums, so a value such as 12, which names no ObjectTypes
  // member, is caught only here.
  if (bullet < 0 || bullet > 11)
    return "bulletType " + std::to_string(bullet) + " is not a pooled kind (0 to 11)";
  if (s.spreadStateCount < 1)
    return "spreadStateCount must be at least 1, got " + std::to_string(s.spreadStateCount);
  if (s.bulletCapacite < 0) return "bulletCapacite must not be negative";
  if (s.fireRate < 0.f) return "fireRate must not be negative";
  return {};
}

}  // namespace

std::shared_ptr<GunSettings> ParseGunSettings(const std::string& jsonText, const std::string& fileName,
                                              std::string& error) {
  auto fail = [&](const std::string& what) {
    error = "gunsettings: " + fileName + ": " + what;
    return nullptr;
  };
  Json root = Json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return fail("not valid JSON");
  if (!root.is_object()) return fail("expected an object of gun settings");

  auto settings = std::make_shared<GunSettings>();
  const engine::RecordInfo& info = engine::RecordInfoFor<GunSettings>();
  std::set<std::string> known;
  for (const engine::FieldInfo& field : info.fields) {
    known.insert(field.name);
    auto it = root.find(field.name);
    if (it == root.end()) return fail("missing field '" + field.name + "' (every field must be given)");
    std::string problem = ReadField(field, *it, *settings);
    if (!problem.empty()) return fail("field '" + field.name + "': " + problem);
  }
  // A misspelt key has already failed above as the missing field, so this loop catches keys that
  // come on top of a full set.
  for (const auto& [key, value] : root.items())
    if (!known.count(key)) return fail("unknown field '" + key + "'");
  if (std::string problem = CheckValues(*settings); !problem.empty()) return fail(problem);
  return settings;
}

std::shared_ptr<GunSettings> LoadGunSettingsFile(const std::string& filePath, std::string& error) {
  std::ifstream in(filePath);
  if (!in) {
    error = "gunsettings: cannot open " + filePath;
    return nullptr;
  }
  std::stringstream text;
  // An empty file leaves the text empty, which the parser then reports as not valid JSON.
  text << in.rdbuf();
  return ParseGunSettings(text.str(), filePath, error);
}

void RegisterGunSettingsLoader(engine::AssetLibrary& assets) {
  engine::AssetLibrary* library = &assets;
  // The cast to void keeps the shared pointer's ownership record, so the settings are still
  // destroyed as a GunSettings; a null result stays null, with the error set.
  assets.RegisterLoader(GunSettings::kAssetKind, [library](const std::string& path, std::string& error) {
    return std::static_pointer_cast<void>(LoadGunSettingsFile(library->Resolve(path), error));
  });
}

}  // namespace gf::game
