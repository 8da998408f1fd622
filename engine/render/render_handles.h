#pragma once
// Ids of resources a renderer holds. 0 is "none"; a renderer hands out ids from 1.
#include <cstdint>

namespace gf::engine {

struct MeshHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  auto operator<=>(const MeshHandle&) const = default;
};
struct TextureHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  auto operator<=>(const TextureHandle&) const = default;
};
struct PieceSetHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  auto operator<=>(const PieceSetHandle&) const = default;
};
struct MaterialHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  auto operator<=>(const MaterialHandle&) const = default;
};

}  // namespace gf::engine
