#pragma once
// Checks on JSON text before it is parsed, shared by every JSON loader (scenes, templates, the layer
// table): how deep arrays and objects nest, and numbers too large for a double. A parser and the code
// that walks its tree may recurse once per level, so the depth is bounded before anything is built.
#include <string>
#include <string_view>

namespace gf::engine {

// Arrays and objects inside each other, counting the outermost (docs/scene-format.md).
inline constexpr int kMaxJsonDepth = 256;

// Empty when the text is within the limits, else "line L, column C: what" for the first problem.
// Syntax errors are left to the parser.
std::string CheckJsonLimits(std::string_view text);

}  // namespace gf::engine
