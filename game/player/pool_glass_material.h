#pragma once
// The pool's glass material: meant for the glass-burst template's particle renderer. The particle
// system has no renderer material yet, so for now the field holds the material's asset path and
// the pool logs one line when it is set (the swap itself is in pool_glass_material.cpp).
#include <string>

namespace gf::game {
using GlassMaterialRef = std::string;
}
