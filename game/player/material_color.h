#pragma once
// The colour of a material file ({"color": "#rrggbb" | "#rrggbbaa" | [r, g, b(, a)], ...}), for
// components that tint themselves from a material (particle systems have no renderer material).
#include <string>

#include "engine/core/color.h"

namespace gf::game {

// False with `error` set to one line naming the file and the fault.
bool ReadMaterialColor(const std::string& filePath, engine::Color& color, std::string& error);
bool ParseMaterialColor(const std::string& jsonText, const std::string& fileName, engine::Color& color,
                        std::string& error);

}  // namespace gf::game
