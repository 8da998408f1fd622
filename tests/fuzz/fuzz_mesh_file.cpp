// The .gfmesh text format: any bytes give a mesh that passes its own checks, or one error line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/render/mesh_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gf::engine;
  fuzz::QuietStderr quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto mesh = ParseMeshText(text, "fuzz.gfmesh");
  if (mesh && !mesh.value().Validate().empty()) std::abort();  // a loaded mesh is always usable
  if (mesh) {
    // What is written back reads back the same.
    auto again = ParseMeshText(WriteMeshText(mesh.value()), "again.gfmesh");
    if (!again || again.value().indices != mesh.value().indices) std::abort();
  }
  return 0;
}
