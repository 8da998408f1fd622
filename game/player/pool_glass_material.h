#pragma once
// The pool's glass material: the material the glass-burst template's particle renderer is given.
// It needs the particle module's material asset; until that module is in the build the field is a
// plain asset path that does nothing (the pool logs a line if one is set).
#if __has_include("engine/fx/particle_system.h")
#include "engine/core/asset_ref.h"
#include "engine/fx/particle_system.h"
#define GF_HAVE_FX 1
namespace gf::game {
using GlassMaterialRef = engine::AssetRef<engine::ParticleMaterial>;
}
#else
#include <string>
#define GF_HAVE_FX 0
namespace gf::game {
using GlassMaterialRef = std::string;
}  // namespace gf::game
#endif
