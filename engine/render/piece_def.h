#pragma once
// The pieces a piece set is made of (Renderer::CreatePieceSet).
#include <string>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/render_handles.h"

namespace gf::engine {

// One piece: its mesh in the piece's own space, and its material.
struct PieceDef {
  const Mesh* mesh = nullptr;
  MaterialHandle material;
};

// Empty when the pieces can make a set, else what is wrong ("piece 3 has no material").
std::string PieceSetProblem(const std::vector<PieceDef>& pieces);

}  // namespace gf::engine
