/*
 * Turns asset paths into meshes, mesh packs and materials for the asset library. A mesh path leads
 * to a built-in primitive, a numbered mesh in a pack or a mesh file; the pack is itself an asset,
 * loaded through the same library. Materials are parsed strictly from JSON. Failures come back as
 * a null pointer with the reason in the error string.
 */
#include "engine/render/render_assets.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/asset_library.h"
#include "engine/render/mesh_file.h"
#include "engine/render/mesh_pack.h"
#include "engine/render/mesh_primitives.h"

namespace gf::engine {

namespace {

using Json = nlohmann::json;

bool ReadColor(const Json& v, glm::vec4& out) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    unsigned value = 0;
    std::istringstream in(s.substr(1));
    in >> std::hex >> value;
    if (in.fail()) return false;
    // Six digits get an opaque alpha, so both lengths unpack alike: "#336699" becomes 0x336699ff,
    // which gives 0.2, 0.4, 0.6 and 1.
    if (s.size() == 7) value = (value << 8) | 0xffu;
    out = {((value >> 24) & 0xff) / 255.f, ((value >> 16) & 0xff) / 255.f, ((value >> 8) & 0xff) / 255.f,
           (value & 0xff) / 255.f};
    return true;
  }
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    // Checked before the reads below, because get<float> throws on a value such as a string. The
    // numbers are not clamped, so a component may exceed 1.
    for (size_t i = 0; i < v.size(); ++i)
      if (!v[i].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.f};
    return true;
  }
  return false;
}

// The decoded meshes of one pack file, shared by every "PACK#INDEX" mesh asset.
struct MeshPackAsset {
  static constexpr const char* kAssetKind = "mesh pack";
  std::vector<std::shared_ptr<MeshAsset>> meshes;
};

// "meshes/NAME.gfpack#INDEX": the pack is read once, at its first mesh.
std::shared_ptr<void> LoadPackedMesh(AssetLibrary& assets, const std::string& path, size_t hashAt,
                                     std::string& error) {
  const std::string packPath = path.substr(0, hashAt);
  const std::string indexText = path.substr(hashAt + 1);
  size_t index = 0;
  // At most nine digits keeps the number below one billion, which fits any unsigned long, so stoul
  // cannot throw. An empty index, a sign or a space is refused here too.
  const bool digits = !indexText.empty() && indexText.size() <= 9 &&
                      indexText.find_first_not_of("0123456789") == std::string::npos;
  if (digits) index = std::stoul(indexText);
  if (!digits) {
    error = "mesh: '" + path + "': expected a mesh number after '#'";
    return nullptr;
  }
  // This runs inside the mesh loader, so the library has to allow one load within another.
  auto pack = assets.Load<MeshPackAsset>(packPath, error);
  if (!pack) return nullptr;
  if (index >= pack->meshes.size()) {
    error = "mesh: '" + path + "': the pack holds " + std::to_string(pack->meshes.size()) + " meshes";
    return nullptr;
  }
  // The caller shares ownership of this one mesh, which therefore stays alive even if the pack is
  // released.
  return pack->meshes[index];
}

std::shared_ptr<void> LoadMesh(AssetLibrary& assets, const std::string& path, std::string& error) {
  static const std::string kPrimitives = "primitives/";
  // rfind from position 0 matches only at the start of the path. Such names are built in code and
  // never reach the file system.
  if (path.rfind(kPrimitives, 0) == 0) {
    const std::string name = path.substr(kPrimitives.size());
    if (name == "box") return MakeMeshAsset(MakeBox());
    if (name == "cylinder") return MakeMeshAsset(MakeCylinder());
    if (name == "cone") return MakeMeshAsset(MakeCone());
    if (name == "sphere") return MakeMeshAsset(MakeSphere());
    if (name == "capsule") return MakeMeshAsset(MakeCapsule());
    // One unit square rather than MakePlane's default of 10 by 10, so an object's scale is the
    // plane's size.
    if (name == "plane") return MakeMeshAsset(MakePlane(glm::vec2(1.f)));
    if (name == "quad") return MakeMeshAsset(MakeQuad());
    error = "mesh: '" + path + "': no such primitive (box, cylinder, cone, sphere, capsule, plane, quad)";
    return nullptr;
  }
  // Adding 7, the length of ".gfpack", moves from the dot to the '#': in "meshes/a.gfpack#12" the
  // match is at 8 and the '#' at 15.
  if (const size_t hash = path.find(".gfpack#"); hash != std::string::npos)
    return LoadPackedMesh(assets, path, hash + 7, error);
  auto loaded = LoadMeshFile(assets.Resolve(path));
  if (!loaded) {
    error = loaded.error();
    return nullptr;
  }
  return MakeMeshAsset(std::move(loaded.value()));
}

}  // namespace

std::shared_ptr<MeshAsset> MakeMeshAsset(Mesh mesh) {
  auto asset = std::make_shared<MeshAsset>();
  // Must precede the copies below, since the shape takes its bounds from the mesh.
  mesh.RecomputeBounds();
  asset->shape.positions = mesh.positions;
  asset->shape.indices = mesh.indices;
  asset->shape.boundsMin = mesh.bounds.min;
  asset->shape.boundsMax = mesh.bounds.max;
  // Moved last: the shape keeps its own copies of the positions and indices, which have to be
  // taken while the mesh still holds them.
  asset->mesh = std::move(mesh);
  return asset;
}

std::shared_ptr<MaterialAsset> ParseMaterialAsset(const std::string& text, const std::string& source,
                                                  std::string& error) {
  // With exceptions turned off, malformed text yields a discarded value instead of a throw.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "material: " + source + ": not a JSON object";
    return nullptr;
  }
  auto asset = std::make_shared<MaterialAsset>();
  for (const auto& [key, value] : j.items()) {
    if (key == "color") {
      if (!ReadColor(value, asset->material.color)) {
        error = "material: " + source + ": color: expected \"#rrggbb[aa]\" or [r, g, b(, a)], found " +
                value.dump();
        return nullptr;
      }
    } else if (key == "emissive") {
      glm::vec4 e;
      if (!ReadColor(value, e)) {
        error =
            "material: " + source + ": emissive: expected \"#rrggbb\" or [r, g, b], found " + value.dump();
        return nullptr;
      }
      // A fourth component is accepted by ReadColor but dropped here.
      asset->material.emissive = glm::vec3(e);
    } else if (key == "texture" && value.is_string()) {
      // Only the path is recorded; parsing a material does not load its texture.
      asset->texturePath = value.get<std::string>();
    } else if (key == "unlit" && value.is_boolean()) {
      asset->material.unlit = value.get<bool>();
    } else if (key == "castsShadow" && value.is_boolean()) {
      asset->material.castsShadow = value.get<bool>();
    } else {
      // A known key with the wrong kind of value ends up here as well: "unlit": 1 is refused
      // because 1 is not a boolean.
      error = "material: " + source + ": " + key + ": unknown field or wrong kind (" + value.dump() + ")";
      return nullptr;
    }
  }
  // Color is the one required field. It is checked after the loop, so an unknown or badly typed
  // field is reported first.
  if (!j.contains("color")) {
    error = "material: " + source + ": color: missing";
    return nullptr;
  }
  return asset;
}

// The loaders hold a reference to the library, so it must stay at the same address for as long as
// they can be called. They return untyped pointers, so each must produce the asset type that its
// kind names.
void RegisterRenderAssetLoaders(AssetLibrary& assets) {
  assets.RegisterLoader(MeshPackAsset::kAssetKind,
                        [&assets](const std::string& path, std::string& error) -> std::shared_ptr<void> {
                          auto loaded = LoadMeshPackFile(assets.Resolve(path), path);
                          if (!loaded) {
                            error = loaded.error();
                            return nullptr;
                          }
                          auto pack = std::make_shared<MeshPackAsset>();
                          pack->meshes = std::move(loaded.value());
                          return pack;
                        });
  assets.RegisterLoader(MeshAsset::kAssetKind, [&assets](const std::string& path, std::string& error) {
    return LoadMesh(assets, path, error);
  });
  assets.RegisterLoader(MaterialAsset::kAssetKind,
                        [&assets](const std::string& path, std::string& error) -> std::shared_ptr<void> {
                          std::ifstream in(assets.Resolve(path));
                          if (!in) {
                            error = "material: " + path + ": cannot open the file";
                            return nullptr;
                          }
                          std::stringstream text;
                          text << in.rdbuf();
                          return ParseMaterialAsset(text.str(), path, error);
                        });
}

}  // namespace gf::engine
