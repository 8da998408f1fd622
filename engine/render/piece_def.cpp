/*
 * Checks the pieces in order and reports only the first problem found.
 */
#include "engine/render/piece_def.h"

namespace gf::engine {

std::string PieceSetProblem(const std::vector<PieceDef>& pieces) {
  if (pieces.empty()) return "it has no pieces";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string which = "piece " + std::to_string(i);
    // This test must come before Validate and the name lookup below, which both go through the
    // mesh pointer.
    if (!pieces[i].mesh) return which + " has no mesh";
    if (!pieces[i].material) return which + " has no material";
    if (std::string problem = pieces[i].mesh->Validate(); !problem.empty())
      return which + " (\"" + pieces[i].mesh->name + "\") " + problem;
  }
  return {};
}

}  // namespace gf::engine
