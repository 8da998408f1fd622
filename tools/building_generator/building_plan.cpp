/*
 * Works out the geometry of a building from its definition: parts, made of regions with piece
 * counts, a cut style and a material, plus uncut solids and the floor heights. Planner::Plan fixes
 * the half sizes first, since the rest is measured from them, then adds the solids, the storeys
 * from the ground up and the parapet. Parts pass through AddPart, which drops the kinds the
 * definition turns off, while solids skip that filter. Boxes on a wall go through OnSide, so one
 * description serves four sides. Random numbers place and size props alone, drawn from a generator
 * seeded by the definition.
 */
#include "tools/building_generator/building_plan.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <random>

namespace gf::tools {

// PartKind values must run from 1 to 8 in the order of this table; another value would index
// outside it. Has() uses the same offset into the definition's kinds.
const char* KindGroupName(PartKind kind) {
  static constexpr const char* kNames[] = {"Glass", "Pillars",  "Floors",   "Walls",
                                           "Doors", "Railings", "Sections", "Props"};
  return kNames[static_cast<int>(kind) - 1];
}

namespace {

// Sizes of the building's members, in world units.
constexpr float kPlinthHeight = 0.5f;
constexpr float kPlinthMargin = 0.6f;
constexpr float kSlabThickness = 0.3f;
constexpr float kWallThickness = 0.3f;
constexpr float kPillarSize = 0.7f;
constexpr float kPillarProud = 0.1f;  // pillars stand out of the wall face
constexpr float kWindowWidth = 1.4f;
constexpr float kSillHeight = 0.9f;
constexpr float kOpeningTop = 2.3f;  // above the floor top, windows and doors alike
// Must not exceed the window width, as a door sits in a window-wide slot between jambs of (1.4 -
// 1.3) / 2 = 0.05.
constexpr float kDoorWidth = 1.3f;
constexpr float kPaneThickness = 0.06f;
constexpr float kDoorThickness = 0.1f;
constexpr float kBalconyDepth = 1.2f;
constexpr float kBalconySlab = 0.2f;
constexpr float kRailHeight = 1.0f;
constexpr float kRailBar = 0.07f;
constexpr float kBaluster = 0.05f;
constexpr float kBalusterGap = 0.3f;
constexpr float kParapetHeight = 0.6f;
constexpr float kParapetThickness = 0.25f;
constexpr float kCorniceHeight = 0.3f;
constexpr float kCorniceProud = 0.15f;
constexpr float kReferenceArea = 4.f;  // a 2 x 2 wall part gets `pieces` pieces

// Takes two opposite corners in either order; mirrored callers, such as OnSide for West and South,
// rely on the sorting.
Region Box(glm::vec3 a, glm::vec3 b) {
  return Region{glm::min(a, b), glm::max(a, b), {}};
}

// A side of the building: its outward axis and the axis it runs along.
struct Side {
  int normalAxis;  // 0 = x, 2 = z
  float sign;      // outward direction along normalAxis
  const char* name;
  int alongAxis() const { return normalAxis == 0 ? 2 : 0; }
};
// PlanStorey picks balconies by index from this table: F2 gets East, F3 North, F4 West, F5 South,
// and F6 East again, so reordering it moves them.
constexpr Side kSides[] = {{0, 1.f, "East"}, {2, 1.f, "North"}, {0, -1.f, "West"}, {2, -1.f, "South"}};

// Good for one Plan call, which moves the result out. It keeps a reference to the definition,
// which must outlive it.
class Planner {
 public:
  explicit Planner(const GeneratorDef& def) : def_(def), rng_(def.seed) {}

  BuildingPlan Plan() {
    halfW_ = def_.width * 0.5f;
    halfD_ = def_.depth * 0.5f;
    // The full width of the square core, 0.3 of the shorter side: a 10 x 8 building gets 2.4, so
    // the core reaches 1.2 either way from the centre.
    core_ = std::min(def_.width, def_.depth) * 0.3f;
    PlanSolids();
    for (int k = 0; k < def_.floors; ++k) PlanStorey(k);
    PlanRoof();
    return std::move(plan_);
  }

 private:
  float FloorTop(int k) const { return kPlinthHeight + static_cast<float>(k) * def_.storeyHeight; }
  float Half(int axis) const { return axis == 0 ? halfW_ : halfD_; }
  bool Has(PartKind kind) const { return def_.kinds[static_cast<int>(kind) - 1]; }
  std::string Mat(const char* sandName, const char* slateName) const {
    return std::string("materials/") + (def_.palette == "slate" ? slateName : sandName) + ".json";
  }
  // With pieces = 10, an area of 6 and a scale of 0.8 this gives 10 * 0.8 * 6 / 4 = 12; least
  // keeps small parts from getting too few.
  int PiecesForArea(float area, float scale, int least) const {
    return std::max(least, static_cast<int>(std::lround(def_.pieces * scale * area / kReferenceArea)));
  }
  // The C++ standard fixes the raw output of mt19937 but leaves the results of its distributions
  // to each library. Dividing by the maximum lets t reach 1, so hi itself can come up.
  float Uniform(float lo, float hi) {
    // Our own mapping of the generator's raw output, so a seed gives the same building everywhere.
    const double t = static_cast<double>(rng_()) / static_cast<double>(std::mt19937::max());
    return static_cast<float>(lo + (hi - lo) * t);
  }

  // regions and pieces run in parallel, one count per region. Filtering here lets the planning
  // code describe a part without asking whether its kind is wanted.
  void AddPart(PartKind kind, std::string name, std::vector<Region> regions, std::vector<int> pieces,
               CutStyle style, std::string material) {
    if (!Has(kind)) return;
    plan_.parts.push_back(
        {kind, std::move(name), std::move(regions), std::move(pieces), style, std::move(material)});
  }
  // One-region part with pieces by its largest face.
  void AddBoxPart(PartKind kind, std::string name, const Region& r, CutStyle style, std::string material,
                  float scale = 1.f, int least = 2) {
    const glm::vec3 s = r.Size();
    const float area = std::max({s.x * s.y, s.x * s.z, s.y * s.z});
    AddPart(kind, std::move(name), {r}, {PiecesForArea(area, scale, least)}, style, std::move(material));
  }

  // A box on a side: `along` from a to b, `out` from the wall's inner to outer offset, y from y0 to y1.
  Region OnSide(const Side& side, float a, float b, float inner, float outer, float y0, float y1) const {
    glm::vec3 lo(0.f), hi(0.f);
    const float face = Half(side.normalAxis);
    // Offsets are measured outward from the wall face, so negative ones go into the building: for
    // West at a half size of 5, -0.3 to 0 becomes -4.7 to -5. Positions along the side are not
    // mirrored and stay on the world axis.
    lo[side.normalAxis] = side.sign * (face + inner);
    hi[side.normalAxis] = side.sign * (face + outer);
    lo[side.alongAxis()] = a;
    hi[side.alongAxis()] = b;
    lo.y = y0;
    hi.y = y1;
    return Box(lo, hi);
  }

  void PlanSolids() {
    plan_.solids.push_back({"Base", "Plinth",
                            Box({-halfW_ - kPlinthMargin, 0.f, -halfD_ - kPlinthMargin},
                                {halfW_ + kPlinthMargin, kPlinthHeight, halfD_ + kPlinthMargin}),
                            Mat("tower_sand_trim", "tower_slate_trim")});
    const float c = core_ * 0.5f;
    for (int k = 0; k < def_.floors; ++k)
      plan_.solids.push_back({"Core", "Core_" + std::to_string(k + 1),
                              Box({-c, FloorTop(k), -c}, {c, FloorTop(k + 1), c}),
                              Mat("tower_sand_core", "tower_slate_core")});
    plan_.solids.push_back({"Core", "StairHouse",
                            Box({-c, FloorTop(def_.floors), -c}, {c, FloorTop(def_.floors) + 2.2f, c}),
                            Mat("tower_sand_core", "tower_slate_core")});
    for (int k = 0; k <= def_.floors; ++k) plan_.floorTops.push_back(FloorTop(k));
  }

  void PlanStorey(int k) {
    const std::string storey = "F" + std::to_string(k + 1);
    const float y0 = FloorTop(k);
    const float y1 = FloorTop(k + 1) - kSlabThickness;
    // Corner pillars.
    for (int i = 0; i < 4; ++i) {
      const float sx = (i & 1) ? 1.f : -1.f, sz = (i & 2) ? 1.f : -1.f;
      const glm::vec3 outer(sx * (halfW_ + kPillarProud), y1, sz * (halfD_ + kPillarProud));
      const glm::vec3 inner(sx * (halfW_ - kPillarSize + kPillarProud), y0,
                            sz * (halfD_ - kPillarSize + kPillarProud));
      AddBoxPart(PartKind::Pillar, storey + "_Pillar_" + std::to_string(i + 1), Box(inner, outer),
                 CutStyle::Chunks, Mat("tower_sand_trim", "tower_slate_trim"), 0.8f, 3);
    }
    for (const Side& side : kSides) PlanWallSide(k, side, y0, y1);
    // The slab above this storey, in four strips round the core.
    PlanSlab(k + 1, FloorTop(k + 1));
    if (k >= 1) PlanBalcony(k, kSides[(k - 1) % 4]);
    PlanProps(k, y0);
  }

  // Walks along the side from pillar to pillar, laying pier, opening, pier and so on, with a pier
  // at both ends. `at` marks how far the wall is filled.
  void PlanWallSide(int k, const Side& side, float y0, float y1) {
    const std::string base = "F" + std::to_string(k + 1) + "_" + side.name;
    const float half = Half(side.alongAxis());
    // At a half size of 5 the pillars end 4.4 from the middle, leaving a length of 8.8. Without a
    // count in the definition that gives (8.8 - 1) / 2.6, so 3 windows.
    const float start = -half + kPillarSize - kPillarProud, end = half - kPillarSize + kPillarProud;
    const float length = end - start;
    int windows =
        def_.windowsPerSide > 0 ? def_.windowsPerSide : std::max(1, static_cast<int>((length - 1.f) / 2.6f));
    // A requested count is cut to what fits with 0.5 to spare per window: 8.8 / 1.9 allows 4.
    // Three windows leave piers of (8.8 - 4.2) / 4 = 1.15.
    windows = std::min(windows, std::max(1, static_cast<int>(length / (kWindowWidth + 0.5f))));
    const float pier = (length - windows * kWindowWidth) / static_cast<float>(windows + 1);
    const bool doorSide = k == 0 && (side.normalAxis == 0);  // the ground floor opens east and west
    // The middle opening, or the one just past the middle for an even number: index 1 of 3, index
    // 2 of 4.
    const int doorAt = windows / 2;
    const std::string wall = Mat("tower_sand", "tower_slate");
    float at = start;
    for (int w = 0; w <= windows; ++w) {
      AddBoxPart(PartKind::Wall, base + "_Pier_" + std::to_string(w + 1),
                 OnSide(side, at, at + pier, -kWallThickness, 0.f, y0, y1), CutStyle::Chunks, wall);
      at += pier;
      if (w == windows) break;
      const bool door = doorSide && w == doorAt;
      const float width = door ? kDoorWidth : kWindowWidth;
      const float a = at + (kWindowWidth - width) * 0.5f, b = a + width;
      const std::string opening = base + "_" + std::to_string(w + 1);
      if (door) {
        // The door's frame closes the gap left by its narrower width.
        AddBoxPart(PartKind::Wall, opening + "_Jamb_L",
                   OnSide(side, at, a, -kWallThickness, 0.f, y0, y0 + kOpeningTop), CutStyle::Chunks, wall,
                   1.f, 1);
        AddBoxPart(PartKind::Wall, opening + "_Jamb_R",
                   OnSide(side, b, at + kWindowWidth, -kWallThickness, 0.f, y0, y0 + kOpeningTop),
                   CutStyle::Chunks, wall, 1.f, 1);
        AddBoxPart(PartKind::Door, opening + "_Door",
                   OnSide(side, a, b, -kWallThickness * 0.5f - kDoorThickness * 0.5f,
                          -kWallThickness * 0.5f + kDoorThickness * 0.5f, y0, y0 + kOpeningTop),
                   CutStyle::Chunks, "materials/building_door.json", 1.f, 4);
      } else {
        AddBoxPart(PartKind::Wall, opening + "_Sill",
                   OnSide(side, at, at + width, -kWallThickness, 0.f, y0, y0 + kSillHeight), CutStyle::Chunks,
                   wall, 1.f, 2);
        AddBoxPart(PartKind::Glass, opening + "_Pane",
                   OnSide(side, a, b, -kWallThickness * 0.5f - kPaneThickness * 0.5f,
                          -kWallThickness * 0.5f + kPaneThickness * 0.5f, y0 + kSillHeight, y0 + kOpeningTop),
                   CutStyle::Shards, "materials/building_glass.json", 1.5f, 4);
      }
      AddBoxPart(PartKind::Wall, opening + "_Lintel",
                 OnSide(side, at, at + kWindowWidth, -kWallThickness, 0.f, y0 + kOpeningTop, y1),
                 CutStyle::Chunks, wall, 1.f, 2);
      at += kWindowWidth;
    }
  }

  void PlanSlab(int level, float top) {
    const float c = core_ * 0.5f, y0 = top - kSlabThickness;
    const std::string base =
        level == def_.floors ? std::string("Roof") : "F" + std::to_string(level + 1) + "_Floor";
    const std::string slab = Mat("tower_sand_slab", "tower_slate_slab");
    // The north and south strips run the full width and the east and west ones fill the space
    // between them, so they meet without overlapping and leave the core's square open. The order
    // has to match kStrip.
    const Region strips[] = {Box({-halfW_, y0, c}, {halfW_, top, halfD_}),
                             Box({-halfW_, y0, -halfD_}, {halfW_, top, -c}),
                             Box({c, y0, -c}, {halfW_, top, c}), Box({-halfW_, y0, -c}, {-c, top, c})};
    static constexpr const char* kStrip[] = {"_N", "_S", "_E", "_W"};
    for (int i = 0; i < 4; ++i)
      AddBoxPart(PartKind::Floor, base + kStrip[i], strips[i], CutStyle::Shards, slab, 0.45f, 4);
    // The roof's edge gets a parapet from PlanRoof in place of a cornice.
    if (level < def_.floors)
      for (const Side& side : kSides) {
        const float half = Half(side.alongAxis()) + kPillarProud;
        AddBoxPart(PartKind::Sections, base + "_Cornice_" + side.name,
                   OnSide(side, -half + kPillarSize, half - kPillarSize, 0.f, kCorniceProud,
                          top - kCorniceHeight, top),
                   CutStyle::Members, Mat("tower_sand_trim", "tower_slate_trim"), 0.7f, 3);
      }
  }

  void PlanBalcony(int k, const Side& side) {
    const std::string base = "F" + std::to_string(k + 1) + "_Balcony_" + side.name;
    const float y = FloorTop(k);
    // Usually 0.7 + 0.9 = 1.6, so a balcony 3.2 wide; on a short side it shrinks to keep clear of
    // the corner pillars.
    const float half = std::min(Half(side.alongAxis()) - kPillarSize - 0.2f, kWindowWidth * 0.5f + 0.9f);
    AddBoxPart(PartKind::Sections, base + "_Slab",
               OnSide(side, -half, half, 0.f, kBalconyDepth, y - kBalconySlab, y), CutStyle::Shards,
               Mat("tower_sand_trim", "tower_slate_trim"), 1.f, 4);
    const std::string metal = "materials/building_railing.json";
    // Front rail along the balcony's edge, then the two ends back to the wall.
    const float outer = kBalconyDepth - kRailBar;
    auto rail = [&](const std::string& name, float a, float b, float inner, float out, bool alongSide) {
      std::vector<Region> regions;
      std::vector<int> pieces;
      const float length = alongSide ? b - a : out - inner;
      regions.push_back(OnSide(side, a, b, inner, out, y + kRailHeight - kRailBar, y + kRailHeight));
      pieces.push_back(std::max(2, static_cast<int>(length / 0.7f)));
      // Counts the gaps: the 3.2 front rail has 10 and so 11 balusters, while an end rail of 1.13
      // has 3 and, without the one at the wall, 3 balusters.
      const int posts = std::max(2, static_cast<int>(length / kBalusterGap));
      for (int i = 0; i <= posts; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(posts);
        if (alongSide) {
          const float p = a + kBaluster * 0.5f + t * (b - a - kBaluster);
          regions.push_back(OnSide(side, p - kBaluster * 0.5f, p + kBaluster * 0.5f, inner + 0.01f,
                                   out - 0.01f, y, y + kRailHeight - kRailBar));
        } else {
          if (i == 0) continue;  // the wall holds the rail's inner end
          const float p = inner + kBaluster * 0.5f + t * (out - inner - kBaluster);
          regions.push_back(OnSide(side, a + 0.01f, b - 0.01f, p - kBaluster * 0.5f, p + kBaluster * 0.5f, y,
                                   y + kRailHeight - kRailBar));
        }
        pieces.push_back(1);  // a baluster snaps off whole
      }
      AddPart(PartKind::Railing, base + name, std::move(regions), std::move(pieces), CutStyle::Members,
              metal);
    };
    rail("_Rail_Front", -half, half, outer, kBalconyDepth, true);
    // The end rails stop at the front rail's inner face, so the corners belong to the front rail.
    rail("_Rail_L", -half, -half + kRailBar, 0.f, outer, false);
    rail("_Rail_R", half - kRailBar, half, 0.f, outer, false);
  }

  void PlanProps(int k, float y) {
    // Three props on the storey's floor, in the ring between the core and the walls.
    const float ringIn = core_ * 0.5f + 0.6f;
    const float ringOutX = halfW_ - kWallThickness - 0.6f, ringOutZ = halfD_ - kWallThickness - 0.6f;
    // A building with no room for the ring gets no props. At 10 x 8 the ring starts at 1.8 and
    // runs to 4.1 in x and 3.1 in z.
    if (ringOutX <= ringIn || ringOutZ <= ringIn) return;
    for (int i = 0; i < 3; ++i) {
      // Takes three corners in a row, shifted by one per storey, so two props of a storey never
      // share a corner.
      const int corner = (k + i) % 4;
      const float sx = (corner & 1) ? 1.f : -1.f, sz = (corner & 2) ? 1.f : -1.f;
      const glm::vec3 at(sx * Uniform(ringIn, ringOutX), y, sz * Uniform(ringIn, ringOutZ));
      const std::string name = "F" + std::to_string(k + 1) + "_Prop_" + std::to_string(i + 1);
      // k * 3 drops out of the remainder, so a storey gets a crate, a barrel and a table in that
      // order.
      switch ((k * 3 + i) % 3) {
        case 0: {
          const float s = Uniform(0.6f, 0.9f) * 0.5f;
          AddPart(PartKind::Prop, name + "_Crate",
                  {Box(at + glm::vec3(-s, 0.f, -s), at + glm::vec3(s, 2.f * s, s))}, {6}, CutStyle::Chunks,
                  "materials/prop_crate.json");
          break;
        }
        case 1: {
          AddPart(PartKind::Prop, name + "_Barrel", {Barrel(at, 0.35f, 0.9f)}, {6}, CutStyle::Chunks,
                  "materials/prop_barrel.json");
          break;
        }
        default: {
          const glm::vec3 h(0.6f, 0.f, 0.35f);
          std::vector<Region> table{Box(at + glm::vec3(-h.x, 0.7f, -h.z), at + glm::vec3(h.x, 0.78f, h.z))};
          for (int leg = 0; leg < 4; ++leg) {
            const glm::vec3 c = at + glm::vec3(((leg & 1) ? 1.f : -1.f) * (h.x - 0.08f), 0.f,
                                               ((leg & 2) ? 1.f : -1.f) * (h.z - 0.08f));
            table.push_back(Box(c + glm::vec3(-0.04f, 0.f, -0.04f), c + glm::vec3(0.04f, 0.7f, 0.04f)));
          }
          // The counts follow the order in which table was filled: the top comes first and gets 4
          // pieces, and the legs stay whole.
          AddPart(PartKind::Prop, name + "_Table", std::move(table), {4, 1, 1, 1, 1}, CutStyle::Members,
                  "materials/prop_table.json");
        }
      }
    }
  }

  // A twelve-sided upright prism.
  static Region Barrel(const glm::vec3& base, float radius, float height) {
    Region r = Box(base + glm::vec3(-radius, 0.f, -radius), base + glm::vec3(radius, height, radius));
    constexpr int kSidesCount = 12;
    // Distance from the axis to a flat face. For a radius of 0.35 it is 0.35 * cos(15 degrees) =
    // 0.338, which puts the upright edges, not the faces, at the radius.
    const float apothem = radius * std::cos(glm::pi<float>() / kSidesCount);
    for (int i = 0; i < kSidesCount; ++i) {
      // The half step puts the first normal at 15 degrees, so an upright edge points along +x and
      // touches the bounding box. The box also closes the top and bottom, as these normals are
      // level.
      const float a = (static_cast<float>(i) + 0.5f) * glm::two_pi<float>() / kSidesCount;
      const glm::vec3 n(std::cos(a), 0.f, std::sin(a));
      r.planes.push_back({n, glm::dot(n, base) + apothem});
    }
    return r;
  }

  void PlanRoof() {
    const float top = FloorTop(def_.floors);
    for (const Side& side : kSides) {
      const float half = Half(side.alongAxis()) + kPillarProud;
      // East and west run the full length, while north and south give up the 0.25 thickness at
      // both ends, so the corners are filled once.
      AddBoxPart(PartKind::Sections, std::string("Roof_Parapet_") + side.name,
                 OnSide(side, side.normalAxis == 0 ? -half : -half + kParapetThickness,
                        side.normalAxis == 0 ? half : half - kParapetThickness,
                        -kParapetThickness + kPillarProud, kPillarProud, top, top + kParapetHeight),
                 CutStyle::Chunks, Mat("tower_sand_trim", "tower_slate_trim"), 1.f, 3);
    }
  }

  const GeneratorDef& def_;
  std::mt19937 rng_;
  BuildingPlan plan_;
  // Half sizes for the building but the full width for the core. Plan sets them before planning
  // starts, and the helpers read zeros until then.
  float halfW_ = 0.f, halfD_ = 0.f, core_ = 0.f;
};

}  // namespace

BuildingPlan PlanBuilding(const GeneratorDef& def) {
  return Planner(def).Plan();
}

}  // namespace gf::tools
