/*
 * Turns a building plan into a JSON template and a mesh pack whose entries the template names by
 * index. GenerateBuilding makes the plan, then one Writer walks its parts and afterwards its
 * solids, sending every mesh through Renderer, which stores it in meshes_ and returns a component
 * pointing at its slot. Pieces are cut from seeds drawn from a single random stream, so plan order
 * decides both the pack indices and the shapes. Meshes are stored about a local origin and the
 * JSON positions put them back in place.
 */
#include "tools/building_generator/building_writer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "tools/building_generator/piece_seeds.h"

namespace gf::tools {

namespace {

constexpr float kPieceGap = 0.02f;  // between neighbouring pieces: a hairline crack, no overlap

using Json = nlohmann::ordered_json;

// Rounding in double lets the JSON print 1.2346 for 1.23456f; a float widened after rounding would
// print a long tail of digits.
double Round(float v) {
  return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}
Json Vec(const glm::vec3& v) {
  return Json::array({Round(v.x), Round(v.y), Round(v.z)});
}

class Writer {
 public:
  Writer(const GeneratorDef& def, std::string packPath)
      : def_(def), packPath_(std::move(packPath)), seeds_(def.seed * 7919u + 17u) {}

  GeneratedBuilding Write(const BuildingPlan& plan, std::string& error) {
    GeneratedBuilding out;
    Json groups = Json::array();
    // Every kind gets its group, even one that stays empty, so that kind - 1 is always the index
    // of its group below.
    for (int k = 1; k <= kKindCount; ++k)
      groups.push_back({{"name", KindGroupName(static_cast<PartKind>(k))}, {"children", Json::array()}});
    for (const PartPlan& part : plan.parts) {
      Json object = PartObject(part, out);
      groups[static_cast<int>(part.kind) - 1]["children"].push_back(std::move(object));
      ++out.parts;
    }
    Json solidGroups = Json::array();
    for (const SolidPlan& solid : plan.solids) {
      auto group = std::find_if(solidGroups.begin(), solidGroups.end(),
                                [&](const Json& g) { return g["name"] == solid.group; });
      if (group == solidGroups.end()) {
        solidGroups.push_back({{"name", solid.group}, {"children", Json::array()}});
        // push_back may move the array's storage, so the iterator is taken again instead of
        // reused.
        group = solidGroups.end() - 1;
      }
      Cell whole = WholeRegion(solid.region);
      const glm::vec3 at = solid.region.Center();
      Offset(whole.mesh, -at);
      (*group)["children"].push_back({{"name", solid.name},
                                      {"position", Vec(at)},
                                      {"components", Json::array({Renderer(whole.mesh, solid.material)})}});
      ++out.solids;
    }
    Json root = {
        {"name", "Building"},
        {"children", Json::array({{{"name", "Destructibles"}, {"children", std::move(groups)}},
                                  {{"name", "AlwaysSolid"}, {"children", std::move(solidGroups)}}})}};
    out.templateJson = Json{{"object", std::move(root)}}.dump() + "\n";
    out.packBytes = WriteMeshPack(meshes_, error);
    return out;
  }

 private:
  Json Renderer(engine::PolygonMesh mesh, const std::string& material) {
    // The mesh goes in first, so its index is size() - 1: the first one stored is named packPath_
    // + "#0".
    meshes_.push_back(std::move(mesh));
    return {{"type", "MeshRenderer"},
            {"mesh", packPath_ + "#" + std::to_string(meshes_.size() - 1)},
            {"material", material}};
  }

  Json PartObject(const PartPlan& part, GeneratedBuilding& out) {
    glm::vec3 lo = part.regions.front().min, hi = part.regions.front().max;
    for (const Region& r : part.regions) {
      lo = glm::min(lo, r.min);
      hi = glm::max(hi, r.max);
    }
    // The middle of the box round all regions is the part's origin, shared by the intact mesh and
    // the pieces so that both line up. A part needs at least one region, since front() is read
    // above.
    const glm::vec3 at = (lo + hi) * 0.5f;
    engine::PolygonMesh intact;
    Json pieces = Json::array();
    for (size_t i = 0; i < part.regions.size(); ++i) {
      const Region& region = part.regions[i];
      Cell whole = WholeRegion(region);
      Offset(whole.mesh, -at);
      Append(intact, whole.mesh);
      for (Cell& cell : CutRegion(region, seeds_.Make(region, part.pieces[i], part.style))) {
        // A region left whole keeps its size. Otherwise each piece gives up half the gap, 0.01, so
        // two facing pieces stand 0.02 apart.
        if (part.pieces[i] > 1) Inset(cell, kPieceGap * 0.5f);
        // The mesh is moved about its centroid and the position adds that back relative to the
        // part: with the part at x = 4 and a centroid at 4.5, the piece sits at 0.5.
        Offset(cell.mesh, -cell.centroid);
        pieces.push_back({{"name", std::to_string(pieces.size())},
                          {"position", Vec(cell.centroid - at)},
                          {"components", Json::array({Renderer(std::move(cell.mesh), part.material)})}});
      }
    }
    // Counted from the cells made, because CutRegion may drop seeds and return fewer than planned.
    out.pieces += static_cast<int>(pieces.size());
    const int kind = static_cast<int>(part.kind) - 1;
    out.piecesOfKind[kind] += static_cast<int>(pieces.size());
    out.mostPiecesOfKind[kind] = std::max(out.mostPiecesOfKind[kind], static_cast<int>(pieces.size()));
    Json solid = {{"name", "Mesh"},
                  {"components", Json::array({Renderer(std::move(intact), part.material)})}};
    return {{"name", part.name},
            {"position", Vec(at)},
            {"children", Json::array({{{"name", "Solid"}, {"children", Json::array({std::move(solid)})}},
                                      {{"name", "Pieces"}, {"children", std::move(pieces)}}})}};
  }

  const GeneratorDef& def_;
  std::string packPath_;
  PieceSeeds seeds_;
  std::vector<engine::PolygonMesh> meshes_;
};

}  // namespace

GeneratedBuilding GenerateBuilding(const GeneratorDef& def, const std::string& packPath, std::string& error) {
  const BuildingPlan plan = PlanBuilding(def);
  return Writer(def, packPath).Write(plan, error);
}

}  // namespace gf::tools
