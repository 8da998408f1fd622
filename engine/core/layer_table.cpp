/*
 * Keeps layer names and one 32-bit collision mask per layer. SetCollides writes both halves of the
 * matrix, so the queries need to read just one row. Name lookups accept unknown input, while
 * SetName and the matrix methods assert that layers are in range.
 */
#include "engine/core/layer_table.h"

#include <cassert>

namespace gf::engine {

LayerTable::LayerTable() {
  names_[0] = kLayerZeroName;
  collisionMasks_.fill(kAllLayers);
}

int LayerTable::NameToLayer(std::string_view name) const {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int layer = 0; layer < kLayerCount; ++layer)
    if (names_[layer] == name) return layer;
  return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::string kNoName;
  return layer >= 0 && layer < kLayerCount ? names_[layer] : kNoName;
}

uint32_t LayerTable::MaskOf(std::initializer_list<std::string_view> names) const {
  uint32_t mask = 0;
  for (std::string_view name : names) {
    const int layer = NameToLayer(name);
    // Shifting by the -1 of an unknown name would be undefined.
    if (layer >= 0) mask |= 1u << layer;
  }
  return mask;
}

void LayerTable::SetName(int layer, std::string name) {
  assert(layer >= 0 && layer < kLayerCount && "layers are numbered 0..31");
  names_[layer] = std::move(name);
}

bool LayerTable::Collides(int a, int b) const {
  assert(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount && "layers are numbered 0..31");
  return (collisionMasks_[a] >> b) & 1u;
}

void LayerTable::SetCollides(int a, int b, bool collides) {
  assert(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount && "layers are numbered 0..31");
  if (collides) {
    // For layers 2 and 5 this sets bit 5 in row 2 and bit 2 in row 5.
    collisionMasks_[a] |= 1u << b;
    collisionMasks_[b] |= 1u << a;
  } else {
    collisionMasks_[a] &= ~(1u << b);
    collisionMasks_[b] &= ~(1u << a);
  }
}

uint32_t LayerTable::CollisionMask(int layer) const {
  assert(layer >= 0 && layer < kLayerCount && "layers are numbered 0..31");
  return collisionMasks_[layer];
}

}  // namespace gf::engine
