#pragma once
// Names of the 32 object layers, for scene files that give a layer by name ("layer": "Glass").
// The table is filled from assets/layers.json when it exists; "World" is always layer 0.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace gf::engine {

class LayerNames {
 public:
  static constexpr int kCount = 32;

  LayerNames() { names_[0] = "World"; }

  void Set(int index, std::string name);
  std::optional<int> Find(std::string_view name) const;
  // Empty when the layer has no name.
  const std::string& NameOf(int index) const;

  // Reads a layer file. Accepted shapes of its "layers" member: an array of names by index
  // (empty strings for unnamed layers), an object {"Glass": 8, ...}, or an array of
  // {"name": ..., "index": ...}. Other members (the collision matrix) are ignored.
  bool LoadFile(const std::string& filePath, std::string& error);

 private:
  std::array<std::string, kCount> names_;
};

}  // namespace gf::engine
