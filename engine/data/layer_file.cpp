#include "engine/data/layer_file.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "engine/core/input_file.h"
#include "engine/core/json_limits.h"

namespace gf::engine {
namespace {

bool Fail(const std::string& sourceName, const std::string& what, std::string* error) {
  if (error) *error = sourceName + ": " + what;
  return false;
}

// "layers": { "World": 0, "Player": 8, ... }
bool ReadNames(const nlohmann::json& layers, LayerTable& table, const std::string& source,
               std::string* error) {
  std::array<std::string, kLayerCount> names;
  if (!layers.is_object()) return Fail(source, "\"layers\" must be an object of name: number", error);
  for (const auto& [name, number] : layers.items()) {
    if (name.empty()) return Fail(source, "\"layers\" has an empty layer name", error);
    if (!number.is_number_integer())
      return Fail(source, "layer \"" + name + "\" must have a whole number 0..31", error);
    // Read wide: a number such as 4294967301 must not wrap round into 0..31.
    if (!number.is_number_unsigned() || number.get<uint64_t>() >= static_cast<uint64_t>(kLayerCount))
      return Fail(source, "layer \"" + name + "\" has number " + number.dump() + ", outside 0..31", error);
    const int layer = static_cast<int>(number.get<uint64_t>());
    if (!names[layer].empty())
      return Fail(
          source,
          "layers \"" + names[layer] + "\" and \"" + name + "\" share number " + std::to_string(layer),
          error);
    names[layer] = name;
  }
  // Layer 0 keeps its own name when the file gives none (and no other layer took it), so a
  // "World" mask means the same in scene files, the dump and physics.
  if (names[0].empty() && std::find(names.begin(), names.end(), LayerTable::kLayerZeroName) == names.end())
    names[0] = LayerTable::kLayerZeroName;
  for (int layer = 0; layer < kLayerCount; ++layer) table.SetName(layer, names[layer]);
  return true;
}

}  // namespace

std::optional<LayerTable> LoadLayerTable(const std::string& path, std::string* error) {
  std::string text, problem;
  if (!ReadInputFile(path, text, problem)) {
    Fail(path, "cannot read the layer table: " + problem, error);
    return std::nullopt;
  }
  return ParseLayerTable(text, path, error);
}

// Matrix rows: "collisions": { "PlayerBullet": ["World", "Enemy"], ... }. A row lists every layer
// its layer collides with; a layer without a row collides with everything that does not exclude it.
// When both layers have rows they must agree, so a typo cannot make the matrix one-sided.
std::optional<LayerTable> ParseLayerTable(std::string_view json, const std::string& source,
                                          std::string* error) {
  nlohmann::json root;
  if (std::string problem = CheckJsonLimits(json); !problem.empty()) {
    Fail(source, "bad JSON: " + problem, error);
    return std::nullopt;
  }
  try {
    root = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    Fail(source, std::string("bad JSON: ") + e.what(), error);
    return std::nullopt;
  }
  if (!root.is_object() || !root.contains("layers")) {
    Fail(source, "expected an object with \"layers\"", error);
    return std::nullopt;
  }
  LayerTable table;
  if (!ReadNames(root["layers"], table, source, error)) return std::nullopt;

  if (!root.contains("collisions")) return table;
  const nlohmann::json& rows = root["collisions"];
  if (!rows.is_object()) {
    Fail(source, "\"collisions\" must be an object of layer name: [layer names]", error);
    return std::nullopt;
  }
  // Plain arrays: with std::array<std::optional<uint32_t>> here, Release builds (GCC 12, -O2)
  // read every pair of rows as one-sided and refused the game's own layer file.
  std::array<uint32_t, kLayerCount> rowMasks{};
  std::array<bool, kLayerCount> hasRow{};
  for (const auto& [name, list] : rows.items()) {
    const int layer = table.NameToLayer(name);
    if (layer < 0) {
      Fail(source, "\"collisions\" has a row for unknown layer \"" + name + "\"", error);
      return std::nullopt;
    }
    if (!list.is_array()) {
      Fail(source, "\"collisions\"/\"" + name + "\" must be an array of layer names", error);
      return std::nullopt;
    }
    uint32_t mask = 0;
    for (const auto& other : list) {
      const int otherLayer = other.is_string() ? table.NameToLayer(other.get<std::string>()) : -1;
      if (otherLayer < 0) {
        Fail(source, "\"collisions\"/\"" + name + "\" lists " + other.dump() + ", not a layer name", error);
        return std::nullopt;
      }
      mask |= 1u << otherLayer;
    }
    rowMasks[layer] = mask;
    hasRow[layer] = true;
  }
  for (int a = 0; a < kLayerCount; ++a) {
    for (int b = a; b < kLayerCount; ++b) {
      const bool aSays = hasRow[a] ? ((rowMasks[a] >> b) & 1u) != 0 : true;
      const bool bSays = hasRow[b] ? ((rowMasks[b] >> a) & 1u) != 0 : true;
      if (hasRow[a] && hasRow[b] && aSays != bSays) {
        const std::string& yes = table.LayerToName(aSays ? a : b);
        const std::string& no = table.LayerToName(aSays ? b : a);
        Fail(source,
             "\"collisions\" is not symmetric: \"" + yes + "\" lists \"" + no + "\" but \"" + no +
                 "\" does not list \"" + yes + "\"",
             error);
        return std::nullopt;
      }
      table.SetCollides(a, b, hasRow[a] ? aSays : bSays);
    }
  }
  return table;
}

}  // namespace gf::engine
