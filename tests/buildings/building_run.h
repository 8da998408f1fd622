#pragma once
// Scenario runs on the building fixtures (tests/scenes/buildings/): the program's own set-up, the
// game's templates, a pool that grows, and bullets fired by code from the pool.
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "game/destruction/solid_part.h"
#include "game/player/bullet.h"
#include "tests/player/range_run.h"

namespace gf::game::testing {

inline constexpr const char* kPartsFixture = "tests/scenes/buildings/building_parts.json";
inline constexpr const char* kParts = "/Building/Parts";

// A run of `fixture` with the BuildingManager's fields changed by `changes` (written to a
// temporary copy of the scene). The run also keeps a copy of the game's random generator as it
// stood before the scene loaded, so a test can replay the set-up's draws.
struct BuildingRun {
  using Changes = std::map<std::string, float>;
  explicit BuildingRun(const Changes& changes = {}, const std::string& fixture = kPartsFixture);
  BuildingRun(const BuildingRun&) = delete;
  ~BuildingRun();

  std::unique_ptr<RangeRun> run;
  engine::Random randomBeforeLoad;
  std::string scenePath;

  // The solid part of the building part at `partPath` ("Walls/Wall").
  SolidPart* Part(const std::string& partPath) const;
  engine::SceneObject* Pieces(const std::string& partPath) const;
  // A pooled bullet of `kind`, reset at `from` along `direction`, flying at `speed`.
  Bullet* Fire(ObjectTypes kind, const glm::vec3& from, const glm::vec3& direction, float damage,
               float speed = 30.f);
  // Fires and runs the frames it takes to arrive.
  Bullet* Hit(ObjectTypes kind, const glm::vec3& from, const glm::vec3& direction, float damage);
  int InUse(ObjectTypes kind) const { return static_cast<int>(run->InUse(kind).size()); }
};

}  // namespace gf::game::testing
