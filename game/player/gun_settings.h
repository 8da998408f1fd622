#pragma once
// One gun's designer values: an asset file per gun under assets/guns/, copied by the gun at start.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/reflection.h"
#include "game/player/object_types.h"
#include "game/shared/gun_types.h"

namespace gf::engine {
class AssetLibrary;
}

namespace gf::game {

struct GunSettings {
  GF_RECORD(GunSettings)
  static constexpr const char* kAssetKind = "gunsettings";

  GunTypes gunType = GunTypes::None;
  ObjectTypes bulletType = ObjectTypes::None;
  float recoilAngle = 0.f;  // degrees the model tips back per shot
  float hitDamage = 0.f;
  float bulletSpeed = 0.f;       // world units per second
  float fireRate = 0.f;          // seconds before each bullet of a burst
  int32_t bulletCapacite = 0;    // bullets per release (volley or burst)
  float spread = 0.f;            // degrees, the widest volley deviation
  int32_t spreadStateCount = 1;  // steps in which a volley widens; at least 1
};

// Reads a settings file: a JSON object naming every field of GunSettings, enums as integers.
// Returns nullptr and sets `error` to one line naming the file and the fault.
std::shared_ptr<GunSettings> LoadGunSettingsFile(const std::string& filePath, std::string& error);
std::shared_ptr<GunSettings> ParseGunSettings(const std::string& jsonText, const std::string& fileName,
                                              std::string& error);

// Makes the "gunsettings" asset kind loadable through the library.
void RegisterGunSettingsLoader(engine::AssetLibrary& assets);

}  // namespace gf::game
