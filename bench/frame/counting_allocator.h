#pragma once
// Counts the program's heap allocations while counting is on. The replaced operator new and
// delete live in counting_allocator.cpp and serve the whole benchmark program.
#include <cstdint>

namespace gf::bench {

struct AllocationCount {
  std::uint64_t allocations = 0;
  std::uint64_t bytes = 0;
};

void StartCountingAllocations();
AllocationCount StopCountingAllocations();

}  // namespace gf::bench
