#pragma once
// Turns a building plan into its files: one mesh pack holding every intact part, piece and
// never-breaking mesh, and a template in the building authoring layout that names them.
#include <string>

#include "tools/building_generator/building_plan.h"

namespace gf::tools {

struct GeneratedBuilding {
  std::string templateJson;  // assets/templates/NAME.json
  std::string packBytes;     // assets/meshes/NAME.gfpack
  int parts = 0;
  int pieces = 0;
  int solids = 0;
  int piecesOfKind[kKindCount] = {};
  int mostPiecesOfKind[kKindCount] =
      {};  // the largest part of each kind: its shattered health needs that many points
};

// `packPath` is the pack's asset path as the template names it ("meshes/NAME.gfpack"). Empty
// `error` on success. The same definition gives the same bytes.
GeneratedBuilding GenerateBuilding(const GeneratorDef& def, const std::string& packPath, std::string& error);

}  // namespace gf::tools
