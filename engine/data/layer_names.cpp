/*
 * Keeps a fixed table of 32 layer names and looks them up both ways, by name and by number.
 * LoadFile writes straight into the same table, so earlier names stay unless the file gives that
 * layer again. When it returns false, entries stored before the bad one remain.
 */
#include "engine/data/layer_names.h"

#include <cassert>
#include <fstream>
#include <nlohmann/json.hpp>

namespace gf::engine {

void LayerNames::Set(int index, std::string name) {
  assert(index >= 0 && index < kCount && "LayerNames::Set: layers are numbered 0 to 31");
  names_[index] = std::move(name);
}

// Unnamed slots are skipped, so an empty query finds nothing rather than the first unnamed layer.
// If two layers share a name, the lower number wins.
std::optional<int> LayerNames::Find(std::string_view name) const {
  for (int i = 0; i < kCount; ++i)
    if (!names_[i].empty() && names_[i] == name) return i;
  return std::nullopt;
}

const std::string& LayerNames::NameOf(int index) const {
  // The function returns a reference, so the fallback must outlive the call.
  static const std::string none;
  return index >= 0 && index < kCount ? names_[index] : none;
}

bool LayerNames::LoadFile(const std::string& filePath, std::string& error) {
  std::ifstream in(filePath);
  if (!in) {
    error = filePath + ": cannot open the layer file";
    return false;
  }
  // The false turns parse exceptions off: malformed text gives a discarded value, which the next
  // check catches.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("layers")) {
    error = filePath + ": expected a JSON object with a \"layers\" member";
    return false;
  }
  const auto bad = [&](const std::string& what) {
    error = filePath + ": layers: " + what;
    return false;
  };
  const auto put = [&](int index, const nlohmann::json& name) {
    if (index < 0 || index >= kCount) return bad("layer " + std::to_string(index) + " is outside 0..31");
    if (!name.is_string()) return bad("layer " + std::to_string(index) + ": the name must be a string");
    names_[index] = name.get<std::string>();
    return true;
  };
  const nlohmann::json& layers = doc["layers"];
  if (layers.is_object()) {
    for (const auto& [name, index] : layers.items()) {
      if (!index.is_number_integer()) return bad("'" + name + "': expected a layer number");
      if (!put(index.get<int>(), name)) return false;
    }
  } else if (layers.is_array()) {
    // For plain names the position is the layer number, so the third string names layer 2.
    for (size_t i = 0; i < layers.size(); ++i) {
      const auto& e = layers[i];
      if (e.is_string()) {
        if (!put(static_cast<int>(i), e)) return false;
      } else if (e.is_object() && e.contains("name") && e.contains("index") &&
                 e["index"].is_number_integer()) {
        if (!put(e["index"].get<int>(), e["name"])) return false;
      } else {
        return bad("entry " + std::to_string(i) + ": expected a name or {\"name\", \"index\"}");
      }
    }
  } else {
    return bad("expected an array or an object");
  }
  // An array can blank layer 0 by starting with "".
  if (names_[0].empty()) names_[0] = "World";
  return true;
}

}  // namespace gf::engine
