#pragma once
// Physics layers: 32 numbered layers with optional names and a symmetric collision matrix, loaded
// from assets/layers.json. A layer mask has bit i set for layer i.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace gf::engine {

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;

class LayerTable {
 public:
  // Layer 0 named "World"; every layer collides with every other.
  LayerTable();

  // Expected failures (missing file, bad JSON, unknown names...) return nullopt, log one line
  // "physics: <file>: <what>" and, when given, store that text in `error`.
  static std::optional<LayerTable> LoadFile(const std::string& path, std::string* error = nullptr);
  static std::optional<LayerTable> Parse(std::string_view json, const std::string& sourceName,
                                         std::string* error = nullptr);

  // -1 for a name the table lacks (names are case-sensitive).
  int NameToLayer(std::string_view name) const;
  // Empty for an unnamed layer or a number outside 0..31.
  const std::string& LayerToName(int layer) const;
  // Names the table lacks add nothing, so a mask of only unknown names is 0 and finds nothing.
  uint32_t MaskOf(std::initializer_list<std::string_view> names) const;

  bool Collides(int layerA, int layerB) const;
  void SetCollides(int layerA, int layerB, bool collides);
  // The layers that `layer` collides with, as a mask.
  uint32_t CollisionMask(int layer) const;

 private:
  std::array<std::string, kLayerCount> names_;
  std::array<uint32_t, kLayerCount> collisionMasks_;
};

}  // namespace gf::engine
