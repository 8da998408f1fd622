#pragma once
// The kinds of building parts. The kind group's child index under the building's parts parent is
// the kind's value minus one (glass first, props last). Stored as plain integers in scene data.
#include <cstdint>

#include "game/player/object_types.h"

namespace gf::game {

enum class DestructibleTypes : int32_t {
  None = 0,
  Glass = 1,
  Pillar = 2,
  Floor = 3,
  Wall = 4,
  Door = 5,
  Railing = 6,
  Sections = 7,
  Prop = 8,
};

// The burst a piece of this kind turns into: GlassParticle for Glass ... PropParticle for Prop;
// None for None and unknown values.
inline ObjectTypes ParticleKindOf(DestructibleTypes kind) {
  const int32_t k = static_cast<int32_t>(kind);
  if (k < static_cast<int32_t>(DestructibleTypes::Glass) || k > static_cast<int32_t>(DestructibleTypes::Prop))
    return ObjectTypes::None;
  return static_cast<ObjectTypes>(static_cast<int32_t>(ObjectTypes::GlassParticle) + k - 1);
}

}  // namespace gf::game
