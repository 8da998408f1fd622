#pragma once
// The pool's glass material: the asset path of a material file ("materials/NAME.json"). Particle
// systems carry a start colour instead of a renderer material, so the pool gives the glass-burst
// template the material's colour (pool_glass_material.cpp).
#include <string>

namespace gf::game {
using GlassMaterialRef = std::string;
}
