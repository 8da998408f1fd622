#pragma once
// Reads the layer file (assets/layers.json) into the engine's one LayerTable:
//   { "layers": { "World": 0, "Player": 8, ... },
//     "collisions": { "PlayerBullet": ["World", "Enemy"], ... } }
// A layer the file leaves unnamed stays so, except layer 0, which is "World" unless the file names it.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/layer_table.h"

namespace gf::engine {

// Expected failures (missing file, bad JSON, unknown names...) return nullopt and, when given, put
// one line "<file>: <what>" in `error`.
std::optional<LayerTable> LoadLayerTable(const std::string& path, std::string* error = nullptr);
std::optional<LayerTable> ParseLayerTable(std::string_view json, const std::string& sourceName,
                                          std::string* error = nullptr);

}  // namespace gf::engine
