#pragma once

namespace gf::engine {

// Makes the particle and outline component types known to scene loaders.
void RegisterFxTypes();

}  // namespace gf::engine
