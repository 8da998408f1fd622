#pragma once
// Counts the program's heap allocations while counting is on. The replaced operator new and
// delete live in counting_allocator.cpp and serve the whole benchmark program.
//
// With GF_BENCH_ALLOC_STACKS=N in the environment it also keeps the call stack of every counted
// allocation, and PrintAllocationStacks() writes the N most frequent ones (off by default: taking
// a stack costs far more than the allocation).
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace gf::bench {

struct AllocationCount {
  std::uint64_t allocations = 0;
  std::uint64_t bytes = 0;
};

void StartCountingAllocations();
AllocationCount StopCountingAllocations();

// The kept stacks split by where the allocation was made: the innermost named frame in the
// physics (engine/physics, Bullet) or elsewhere. Both zero when stacks are not kept.
struct AllocationSplit {
  std::uint64_t physics = 0;
  std::uint64_t elsewhere = 0;
};
AllocationSplit SplitAllocationStacks();

// How many stacks are kept so far, and forgetting those kept after such a mark (the stacks of a
// frame that is not to be counted).
std::size_t AllocationStacksKept();
void ForgetAllocationStacksFrom(std::size_t mark);

// The most frequent call stacks of the allocations counted since the program began, with how
// often each was seen; nothing when stacks are not kept.
void PrintAllocationStacks(std::FILE* out);

}  // namespace gf::bench
