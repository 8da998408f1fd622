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
  std::uint64_t requests = 0;       // blocks Bullet has asked for since the program began
  std::uint64_t fromHeap = 0;       // of them, blocks taken new from the heap (the rest were kept ones)
  std::uint64_t keptBytes = 0;      // held on the kept lists now, waiting for a request
  std::uint64_t setAsideBytes = 0;  // held by the blocks set aside for one list each (SetAsideBlock)
};

BulletMemoryFigures BulletMemory();
// Makes sure `count` blocks of `size` bytes wait on the kept lists, taking what is missing from the
// heap now (at load): for what play will certainly ask for at once, later, past anything asked
// for before.
void KeepBulletBlocksFor(std::size_t size, std::size_t count);
// False under the address sanitizer: every block then goes back to the heap, so that it still
// catches a Bullet object used after it was freed.
bool BulletBlocksKept();

// A block set aside for one list that Bullet makes and frees inside one call of ours, whose most
// is known at load: a tree rebuild's list of its leaves, the step's pairs sorted. The kept lists
// cannot promise it, since other requests of its size class take their blocks first.
//
//   SetAsideBlock leaves;   // lives as long as the world
//   leaves.Reserve(8 * mostLeaves);  // at load
//   { LendToBullet lend(leaves); tree.optimizeTopDown(8); }  // its first request is served so
//
// While a LendToBullet is alive, Bullet's first request on this thread takes the block if it fits
// (the list), and the loan ends with it; a request that does not fit goes to the kept lists as
// usual. The block comes back when Bullet frees it. Nothing is set aside under the address
// sanitizer.
class SetAsideBlock {
 public:
  SetAsideBlock() = default;
  ~SetAsideBlock();
  SetAsideBlock(const SetAsideBlock&) = delete;
  SetAsideBlock& operator=(const SetAsideBlock&) = delete;

  // Room for a request of up to `bytes` (at load; it never shrinks). Not while it is lent out.
  void Reserve(std::size_t bytes);
  std::size_t bytes() const;

  struct Storage;

 private:
  friend class LendToBullet;
  Storage* storage_ = nullptr;
};

class LendToBullet {
 public:
  explicit LendToBullet(SetAsideBlock& block);
  ~LendToBullet();
  LendToBullet(const LendToBullet&) = delete;
  LendToBullet& operator=(const LendToBullet&) = delete;

 private:
  SetAsideBlock::Storage* before_;
};

// Points Bullet's allocator at the kept lists; the physics world calls it before it makes anything
// of Bullet's (it is also done at program start). Idempotent.
void KeepBulletBlocks();

}  // namespace gf::engine
