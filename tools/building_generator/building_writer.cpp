#include "tools/building_generator/building_writer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

namespace gf::tools {

namespace {

using Json = nlohmann::ordered_json;

double Round(float v) {
  return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}
Json Vec(const glm::vec3& v) {
  return Json::array({Round(v.x), Round(v.y), Round(v.z)});
}

// Seeds for cutting one region into `count` pieces.
class SeedMaker {
 public:
  explicit SeedMaker(uint32_t seed) : rng_(seed) {}

  std::vector<glm::vec3> Make(const Region& r, int count, CutStyle style) {
    std::vector<glm::vec3> seeds;
    if (count <= 1) return {r.Center()};
    const glm::vec3 size = r.Size(), centre = r.Center();
    const int thin = static_cast<int>(std::min_element(&size[0], &size[0] + 3) - &size[0]);
    const int longest = static_cast<int>(std::max_element(&size[0], &size[0] + 3) - &size[0]);
    for (int i = 0, tries = 0; static_cast<int>(seeds.size()) < count && tries < count * 200; ++tries) {
      glm::vec3 p;
      if (style == CutStyle::Members) {
        // Evenly along the bar with a little slant, so cuts run across it at odd angles.
        const float step = size[longest] / static_cast<float>(count);
        for (int a = 0; a < 3; ++a) p[a] = centre[a] + Uniform(-0.15f, 0.15f) * size[a];
        p[longest] = r.min[longest] + step * (static_cast<float>(i) + 0.5f + Uniform(-0.3f, 0.3f));
      } else {
        // Half the seeds gather round the middle: chunks there are smaller, as where a shot lands.
        const bool gather = (seeds.size() % 2) == 1;
        for (int a = 0; a < 3; ++a)
          p[a] = gather ? centre[a] + Normal() * 0.2f * size[a] : Uniform(r.min[a], r.max[a]);
        if (style == CutStyle::Shards) p[thin] = centre[thin] + Uniform(-0.05f, 0.05f) * size[thin];
      }
      if (!r.Contains(p)) continue;
      seeds.push_back(p);
      ++i;
    }
    return seeds;
  }

 private:
  float Uniform(float lo, float hi) {
    const double t = static_cast<double>(rng_()) / static_cast<double>(std::mt19937::max());
    return static_cast<float>(lo + (hi - lo) * t);
  }
  // Box-Muller from our own uniforms (the standard distributions differ between libraries).
  float Normal() {
    const float u = std::max(Uniform(0.f, 1.f), 1e-7f), v = Uniform(0.f, 1.f);
    return std::sqrt(-2.f * std::log(u)) * std::cos(6.2831853f * v);
  }
  std::mt19937 rng_;
};

class Writer {
 public:
  Writer(const GeneratorDef& def, std::string packPath) : def_(def), packPath_(std::move(packPath)), seeds_(def.seed * 7919u + 17u) {}

  GeneratedBuilding Write(const BuildingPlan& plan, std::string& error) {
    GeneratedBuilding out;
    Json groups = Json::array();
    for (int k = 1; k <= kKindCount; ++k)
      groups.push_back({{"name", KindGroupName(static_cast<PartKind>(k))}, {"children", Json::array()}});
    for (const PartPlan& part : plan.parts) {
      Json object = PartObject(part, out);
      groups[static_cast<int>(part.kind) - 1]["children"].push_back(std::move(object));
      ++out.parts;
    }
    Json solidGroups = Json::array();
    for (const SolidPlan& solid : plan.solids) {
      auto group = std::find_if(solidGroups.begin(), solidGroups.end(), [&](const Json& g) { return g["name"] == solid.group; });
      if (group == solidGroups.end()) {
        solidGroups.push_back({{"name", solid.group}, {"children", Json::array()}});
        group = solidGroups.end() - 1;
      }
      Cell whole = WholeRegion(solid.region);
      const glm::vec3 at = solid.region.Center();
      Offset(whole.mesh, -at);
      (*group)["children"].push_back({{"name", solid.name}, {"position", Vec(at)}, {"components", Json::array({Renderer(whole.mesh, solid.material)})}});
      ++out.solids;
    }
    Json root = {{"name", "Building"},
                 {"children", Json::array({{{"name", "Destructibles"}, {"children", std::move(groups)}},
                                           {{"name", "AlwaysSolid"}, {"children", std::move(solidGroups)}}})}};
    out.templateJson = Json{{"object", std::move(root)}}.dump() + "\n";
    out.packBytes = WriteMeshPack(meshes_, error);
    return out;
  }

 private:
  Json Renderer(engine::PolygonMesh mesh, const std::string& material) {
    meshes_.push_back(std::move(mesh));
    return {{"type", "MeshRenderer"}, {"mesh", packPath_ + "#" + std::to_string(meshes_.size() - 1)}, {"material", material}};
  }

  Json PartObject(const PartPlan& part, GeneratedBuilding& out) {
    glm::vec3 lo = part.regions.front().min, hi = part.regions.front().max;
    for (const Region& r : part.regions) {
      lo = glm::min(lo, r.min);
      hi = glm::max(hi, r.max);
    }
    const glm::vec3 at = (lo + hi) * 0.5f;
    engine::PolygonMesh intact;
    Json pieces = Json::array();
    for (size_t i = 0; i < part.regions.size(); ++i) {
      const Region& region = part.regions[i];
      Cell whole = WholeRegion(region);
      Offset(whole.mesh, -at);
      Append(intact, whole.mesh);
      for (Cell& cell : CutRegion(region, seeds_.Make(region, part.pieces[i], part.style))) {
        Offset(cell.mesh, -cell.centroid);
        pieces.push_back({{"name", std::to_string(pieces.size())},
                          {"position", Vec(cell.centroid - at)},
                          {"components", Json::array({Renderer(std::move(cell.mesh), part.material)})}});
      }
    }
    out.pieces += static_cast<int>(pieces.size());
    const int kind = static_cast<int>(part.kind) - 1;
    out.piecesOfKind[kind] += static_cast<int>(pieces.size());
    out.mostPiecesOfKind[kind] = std::max(out.mostPiecesOfKind[kind], static_cast<int>(pieces.size()));
    Json solid = {{"name", "Mesh"}, {"components", Json::array({Renderer(std::move(intact), part.material)})}};
    return {{"name", part.name},
            {"position", Vec(at)},
            {"children", Json::array({{{"name", "Solid"}, {"children", Json::array({std::move(solid)})}},
                                      {{"name", "Pieces"}, {"children", std::move(pieces)}}})}};
  }

  const GeneratorDef& def_;
  std::string packPath_;
  SeedMaker seeds_;
  std::vector<engine::PolygonMesh> meshes_;
};

}  // namespace

GeneratedBuilding GenerateBuilding(const GeneratorDef& def, const std::string& packPath, std::string& error) {
  const BuildingPlan plan = PlanBuilding(def);
  return Writer(def, packPath).Write(plan, error);
}

}  // namespace gf::tools
