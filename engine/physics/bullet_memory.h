#pragma once
// Bullet's memory. Bullet takes and gives back small blocks all through a step: a broadphase tree
// keeps one spare node, so every object that changes trees (a body coming to rest, a pooled bullet
// switched on, a body put back into the world) frees nodes and takes new ones, and contact records
// beyond its own pools come and go with the contacts. Its allocator is pointed, once per program
// and before any Bullet object exists, at kept lists of blocks by size: a block given back waits
// for the next request of its size, so a game warmed up takes nothing new from the heap for them.
// Fresh blocks come from operator new.
#include <cstddef>
#include <cstdint>

namespace gf::engine {

struct BulletMemoryFigures {
  std::uint64_t requests = 0;   // blocks Bullet has asked for since the program began
  std::uint64_t fromHeap = 0;   // of them, blocks taken new from the heap (the rest were kept ones)
  std::uint64_t keptBytes = 0;  // held on the kept lists now, waiting for a request
};

BulletMemoryFigures BulletMemory();
// Makes sure `count` blocks of `size` bytes wait on the kept lists, taking what is missing from the
// heap now (at load): for what play will certainly ask for at once, later, past anything asked
// for before.
void KeepBulletBlocksFor(std::size_t size, std::size_t count);
// False under the address sanitizer: every block then goes back to the heap, so that it still
// catches a Bullet object used after it was freed.
bool BulletBlocksKept();

// Points Bullet's allocator at the kept lists; the physics world calls it before it makes anything
// of Bullet's (it is also done at program start). Idempotent.
void KeepBulletBlocks();

}  // namespace gf::engine
