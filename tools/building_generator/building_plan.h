#pragma once
// What a generated building is made of: its breakable parts (kind, shape, how it is cut, material)
// and its never-breaking geometry, laid out from a few numbers.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/building_generator/convex_cut.h"

namespace gf::tools {

// Building part kinds, in the order of their groups under the parts parent (1 = glass ... 8 = props).
enum class PartKind : int { Glass = 1, Pillar, Floor, Wall, Door, Railing, Sections, Prop };
inline constexpr int kKindCount = 8;
const char* KindGroupName(PartKind kind);  // "Glass", "Pillars", ...

struct GeneratorDef {
  int floors = 4;             // storeys above the plinth; the top one carries the roof
  float width = 10.f;         // footprint along x
  float depth = 10.f;         // footprint along z
  float storeyHeight = 3.2f;  // floor top to floor top
  int windowsPerSide = 0;     // 0: as many as fit (one every 2.6 units)
  std::array<bool, kKindCount> kinds{true, true, true, true, true, true, true, true};
  float pieces = 8.f;  // pieces of a 2 x 2 wall part; other parts scale with their size
  uint32_t seed = 1;
  std::string palette = "sand";  // "sand" or "slate": the tower's colours
};

// How a part's regions are cut into pieces.
enum class CutStyle {
  Chunks,   // Voronoi cells through the volume, denser near the middle
  Shards,   // thin glass: cells through the thickness, denser near the middle
  Members,  // bars and legs: cut across their length
};

struct PartPlan {
  PartKind kind;
  std::string name;
  std::vector<Region> regions;  // the intact shape is their union; each is cut on its own
  std::vector<int> pieces;      // pieces per region
  CutStyle style = CutStyle::Chunks;
  std::string material;
};

struct SolidPlan {
  std::string group;  // "Base", "Core"
  std::string name;
  Region region;
  std::string material;
};

struct BuildingPlan {
  std::vector<PartPlan> parts;
  std::vector<SolidPlan> solids;
  // Floor tops enemies can stand on, lowest first (the plinth, each slab, the roof).
  std::vector<float> floorTops;
};

BuildingPlan PlanBuilding(const GeneratorDef& def);

}  // namespace gf::tools
