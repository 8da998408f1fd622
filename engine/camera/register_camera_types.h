#pragma once

namespace gf::engine {

// Makes the camera component types known to scene loaders.
void RegisterCameraTypes();

}  // namespace gf::engine
