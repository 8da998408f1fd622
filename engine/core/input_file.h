#pragma once
// Reading a whole input file (scene, template, mesh, layer table, input script) into memory, with
// the checks every loader needs: it must be a regular file and no larger than the limit, so a device
// such as /dev/zero or a runaway file is refused in one line instead of filling memory.
#include <cstddef>
#include <string>

namespace gf::engine {

// The largest input file any loader reads (64 MiB; docs/scene-format.md).
inline constexpr size_t kMaxInputFileBytes = size_t{64} << 20;

// Reads `path` into `text`. On failure returns false with `problem` set to a short phrase for the
// caller's line: "no such file", "not a regular file (a device)", "larger than the 64 MiB limit" ...
bool ReadInputFile(const std::string& path, std::string& text, std::string& problem,
                   size_t maxBytes = kMaxInputFileBytes);

}  // namespace gf::engine
