#pragma once
// CI runs every benchmark once, briefly, so that they keep building and running
// (scripts/bench.sh --brief sets GF_BENCH_BRIEF=1): benchmarks that fix their own frame counts
// take them from here.
#include <algorithm>
#include <cstdlib>

namespace gf::bench {

inline bool Brief() {
  return std::getenv("GF_BENCH_BRIEF") != nullptr;
}

// `full` normally; a tenth (at least 5) in a brief run.
inline int Frames(int full) {
  return Brief() ? std::max(5, full / 10) : full;
}

}  // namespace gf::bench
