/*
 * Replaces the global operator new and delete so that heap requests can be counted between a start
 * and a stop call. Each form of new ends in Allocate, which adds to the atomic totals while
 * counting is on and, if a stack buffer was set up before main, records the caller's stack in it.
 * The reporting functions later turn the kept addresses into names to split or print them. Kept
 * stacks build up over many start and stop pairs, whereas the totals restart with each start.
 */
#include "bench/frame/counting_allocator.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace gf::bench {
namespace {

// These globals have constant initial values, so they are ready for allocations made by other
// files' static initialisers, and no later initialisation overwrites what SetUpStacks stores.
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_bytes{0};

// Stacks of counted allocations, kept in a buffer taken once (malloc, outside the count).
constexpr int kStackDepth = 24;
// 65536 stacks of 24 pointers take 12 MiB with 8-byte pointers. When the buffer is full, further
// allocations are still counted but their stacks are dropped.
constexpr std::size_t kMaxStacks = 1 << 16;
using Stack = std::array<void*, kStackDepth>;
Stack* g_stacks = nullptr;
std::size_t g_stackCount = 0;
int g_stacksToPrint = 0;
thread_local bool t_inStackCapture = false;

void KeepStack() {
  // The thread's flag stops endless recursion should taking a stack itself reach operator new.
  if (!g_stacks || g_stackCount >= kMaxStacks || t_inStackCapture) return;
  t_inStackCapture = true;
  Stack& stack = g_stacks[g_stackCount++];
  // Slots are reused after ForgetAllocationStacksFrom, so old addresses must be cleared. The null
  // tail also marks where a short stack ends and lets equal stacks compare equal.
  stack.fill(nullptr);
  backtrace(stack.data(), kStackDepth);
  t_inStackCapture = false;
}

void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Counts the size asked for, before the rounding below.
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    KeepStack();
  }
  // malloc(0) may return null, which would be taken for a failure; operator new must give a real
  // pointer even for zero bytes.
  if (size == 0) size = 1;
  // aligned_alloc is given a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 *
  // 64 = 128. Callers without an alignment pass 0 and so take the malloc branch.
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size);
  if (!p && !nothrow) throw std::bad_alloc();
  return p;
}

// Builds strings through operator new, so call it only while counting is off, or the report would
// count itself.
std::string FrameName(void* address) {
  Dl_info info{};
  if (!dladdr(address, &info)) return "?";
  if (!info.dli_sname) {
    char text[64];
    std::snprintf(text, sizeof text, "? [+0x%zx]",
                  static_cast<std::size_t>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
    return text;
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  // Demangling fails for plain C symbols, and the raw name is used instead. The demangled buffer
  // comes from malloc, hence the free, which accepts null.
  std::string name = status == 0 && demangled ? demangled : info.dli_sname;
  std::free(demangled);
  if (name.size() > 160) name = name.substr(0, 157) + "...";
  // The module offset, for addr2line -i on a build with -g (inlined callers are not in the stack).
  char where[64];
  std::snprintf(where, sizeof where, " [+0x%zx]",
                static_cast<std::size_t>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
  return name + where;
}

// Reads GF_BENCH_ALLOC_STACKS before main; the first backtrace() loads the unwinder, which
// allocates, so it is taken here and not inside a counted frame.
[[gnu::constructor]] void SetUpStacks() {
  const char* wanted = std::getenv("GF_BENCH_ALLOC_STACKS");
  // Text that is not a number reads as 0 and leaves stacks off. g_stacks then stays null, which is
  // what KeepStack tests.
  if (!wanted || std::atoi(wanted) <= 0) return;
  g_stacksToPrint = std::atoi(wanted);
  g_stacks = static_cast<Stack*>(std::malloc(sizeof(Stack) * kMaxStacks));
  void* warm[2];
  backtrace(warm, 2);
}

}  // namespace

std::size_t AllocationStacksKept() {
  return g_stackCount;
}

void ForgetAllocationStacksFrom(std::size_t mark) {
  // Dropping is only a lower count: with 130 kept and a mark of 100, the next stack overwrites
  // slot 100. A mark beyond the count changes nothing.
  g_stackCount = std::min(g_stackCount, mark);
}

AllocationSplit SplitAllocationStacks() {
  static constexpr const char* kPhysics[] = {"gf::engine::Physics",
                                             "gf::engine::TapSystem",
                                             "gf::engine::RigidBody",
                                             "gf::engine::Collider",
                                             "gf::engine::BoxCollider",
                                             "gf::engine::MeshCollider",
                                             "bt",
                                             "SphereTriangleDetector"};
  enum class Kind { Skip, Physics, Elsewhere };
  std::map<void*, Kind> kinds;  // by frame address: each frame is named once
  const auto kindOf = [&](void* frame) {
    // A frame starts as Skip, so the early returns below also store that answer for the next
    // lookup.
    auto [it, added] = kinds.try_emplace(frame, Kind::Skip);
    if (!added) return it->second;
    const std::string name = FrameName(frame);
    const bool ours = name.starts_with("gf::") || name.starts_with("bt") || name.starts_with("Sphere");
    if (!ours || name.starts_with("gf::bench::")) return it->second;  // std, libc, the allocator
    it->second = Kind::Elsewhere;
    for (const char* prefix : kPhysics)
      if (name.starts_with(prefix)) it->second = Kind::Physics;
    return it->second;
  };
  AllocationSplit split;
  for (std::size_t i = 0; i < g_stackCount; ++i) {
    // A stack with no frame of ours or Bullet's counts as elsewhere, so the two sums add up to the
    // number of stacks kept.
    Kind kind = Kind::Elsewhere;
    for (void* frame : g_stacks[i]) {
      if (!frame) break;
      if (const Kind k = kindOf(frame); k != Kind::Skip) {
        kind = k;  // the innermost frame of ours or Bullet's decides
        break;
      }
    }
    (kind == Kind::Physics ? split.physics : split.elsewhere) += 1;
  }
  return split;
}

void PrintAllocationStacks(std::FILE* out) {
  if (!g_stacks || g_stackCount == 0) return;
  // Stacks are grouped by raw addresses, so two calls from different places in one function are
  // listed apart.
  std::map<Stack, std::size_t> seen;
  for (std::size_t i = 0; i < g_stackCount; ++i) ++seen[g_stacks[i]];
  std::vector<std::pair<std::size_t, Stack>> byCount;
  for (const auto& [stack, count] : seen) byCount.emplace_back(count, stack);
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::fprintf(out, "allocation stacks: %zu kept, %zu different\n", g_stackCount, byCount.size());
  for (std::size_t i = 0; i < byCount.size() && int(i) < g_stacksToPrint; ++i) {
    std::fprintf(out, "-- %zu allocations\n", byCount[i].first);
    // The first frames are this file's own (operator new, with what it inlined).
    bool inAllocator = true;
    for (int f = 0; f < kStackDepth && byCount[i].second[f]; ++f) {
      const std::string name = FrameName(byCount[i].second[f]);
      // Only the leading run of allocator frames is dropped; after the first other frame, a
      // gf::bench:: caller is printed too.
      if (inAllocator && (name.starts_with("operator new") || name.starts_with("gf::bench::"))) continue;
      inAllocator = false;
      std::fprintf(out, "     %s\n", name.c_str());
    }
  }
}

void StartCountingAllocations() {
  // Totals are zeroed before the flag is raised, so no allocation counted in the new run is wiped.
  g_allocations = 0;
  g_bytes = 0;
  g_counting = true;
}

AllocationCount StopCountingAllocations() {
  g_counting = false;
  return {g_allocations.load(), g_bytes.load()};
}

}  // namespace gf::bench

using gf::bench::Allocate;

void* operator new(std::size_t n) {
  return Allocate(n, 0, false);
}
void* operator new[](std::size_t n) {
  return Allocate(n, 0, false);
}
// The nothrow forms are noexcept, so Allocate must return null here: an exception would end the
// program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n, 0, true);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n, 0, true);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return Allocate(n, std::size_t(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return Allocate(n, std::size_t(a), false);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, std::size_t(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, std::size_t(a), true);
}
// Each delete form can use free, since malloc and aligned_alloc blocks are both released by it;
// size and alignment are not needed.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
// The language calls the nothrow deletes when a constructor throws inside a nothrow new
// expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
