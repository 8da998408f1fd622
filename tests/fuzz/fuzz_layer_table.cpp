// The physics layer table (layers.json): any bytes give a symmetric table or one error line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/data/layer_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gf::engine;
  fuzz::QuietStderr quiet;
  std::string error;
  auto table =
      ParseLayerTable(std::string_view(reinterpret_cast<const char*>(data), size), "layers.json", &error);
  if (!table) return 0;
  for (int a = 0; a < kLayerCount; ++a)
    for (int b = 0; b < kLayerCount; ++b)
      if (table->Collides(a, b) != table->Collides(b, a)) std::abort();
  return 0;
}
