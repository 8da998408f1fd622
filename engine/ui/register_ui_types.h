#pragma once

namespace gf::engine {

// Makes the UI component types known to scene loaders.
void RegisterUiTypes();

}  // namespace gf::engine
