#pragma once
// The 32 object layers: optional names and a symmetric collision matrix. One table serves the
// whole engine: scene files name layers through it, the state dump shows the names, and physics
// filters pairs and rays with its matrix and masks. engine/data reads it from assets/layers.json
// (LoadLayerTable). A layer mask has bit i set for layer i.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace gf::engine {

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;

class LayerTable {
 public:
  static constexpr const char* kLayerZeroName = "World";

  // Layer 0 named "World"; every layer collides with every other.
  LayerTable();

  // -1 for a name the table lacks (names are case-sensitive).
  int NameToLayer(std::string_view name) const;
  // Empty for an unnamed layer or a number outside 0..31.
  const std::string& LayerToName(int layer) const;
  // Names the table lacks add nothing, so a mask of only unknown names is 0 and finds nothing.
  uint32_t MaskOf(std::initializer_list<std::string_view> names) const;
  // An empty name leaves the layer unnamed.
  void SetName(int layer, std::string name);

  bool Collides(int layerA, int layerB) const;
  void SetCollides(int layerA, int layerB, bool collides);
  // The layers that `layer` collides with, as a mask.
  uint32_t CollisionMask(int layer) const;

 private:
  std::array<std::string, kLayerCount> names_;
  std::array<uint32_t, kLayerCount> collisionMasks_;
};

}  // namespace gf::engine
