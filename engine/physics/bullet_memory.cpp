#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <mutex>
#include <new>
#include <utility>

#include "engine/core/address_sanitizer.h"

namespace gf::engine {
namespace {

// Sizes are kept in classes: 16-byte steps up to 512 bytes (tree nodes, proxies, contact records),
// then doubling up to 1 MB (Bullet's growing arrays double too). Bigger or over-aligned blocks
// are taken from the heap and given back to it each time.
constexpr std::size_t kStep = 16;
constexpr int kSmallClasses = 32;  // 16 .. 512
constexpr int kLargeClasses = 11;  // 1 KB .. 1 MB
constexpr int kClasses = kSmallClasses + kLargeClasses;
constexpr std::uint32_t kNotKept = 0xffffffffu;
constexpr std::uint32_t kSetAside = 0xfffffffeu;  // a SetAsideBlock's: `raw` is its storage
constexpr std::uint32_t kMark = 0x6b657074u;      // in every header: a stray pointer asserts

// Before each block, 16 bytes (so the block keeps 16-byte alignment).
struct Header {
  std::uint32_t sizeClass;  // kNotKept: the block goes back to the heap
  std::uint32_t mark;
  void* raw;  // what the heap gave, for blocks that go back to it
};
static_assert(sizeof(Header) == kStep);
constexpr std::align_val_t kAlign{kStep};

// Under the address sanitizer every block goes straight back to the heap, so it still catches a
// Bullet object used after it was freed.
constexpr bool kKeepBlocks = !kUnderAddressSanitizer;

struct FreeBlock {
  FreeBlock* next;
};

struct Kept {
  std::mutex mutex;  // Bullet may be used from more than one thread (a scene loaded aside)
  FreeBlock* free[kClasses] = {};
  std::size_t freeCount[kClasses] = {};
  BulletMemoryFigures figures;
};
// Never destroyed: Bullet objects in other statics may give blocks back at exit.
alignas(Kept) unsigned char g_keptStorage[sizeof(Kept)];

Kept& TheKept() {
  static Kept* const kept = new (g_keptStorage) Kept();
  return *kept;
}

int ClassOf(std::size_t size) {
  if (size <= kStep * kSmallClasses) return size == 0 ? 0 : static_cast<int>((size - 1) / kStep);
  std::size_t classSize = 1024;
  for (int c = kSmallClasses; c < kClasses; ++c, classSize *= 2)
    if (size <= classSize) return c;
  return -1;
}

std::size_t ClassSize(int sizeClass) {
  return sizeClass < kSmallClasses ? kStep * (sizeClass + 1)
                                   : std::size_t{1024} << (sizeClass - kSmallClasses);
}

void* FromHeap(std::size_t size, std::size_t alignment) {
  // The header sits just before the block, inside what the heap gave.
  const std::size_t lead = alignment > kStep ? alignment : kStep;
  void* raw = ::operator new (size + lead, std::align_val_t{lead});
  auto* block = static_cast<unsigned char*>(raw) + lead;
  new (block - kStep) Header{kNotKept, kMark, raw};
  return block;
}

}  // namespace

struct SetAsideBlock::Storage {
  void* raw = nullptr;  // what the heap gave: the header, then the block
  std::size_t bytes = 0;
  bool lentOut = false;
  bool orphaned = false;  // its SetAsideBlock is gone while Bullet holds it: freed when given back
};

namespace {

// The block lent for Bullet's next request on this thread (LendToBullet).
thread_local SetAsideBlock::Storage* t_lent = nullptr;

unsigned char* BlockOf(SetAsideBlock::Storage& storage) {
  return static_cast<unsigned char*>(storage.raw) + kStep;
}

void FreeStorage(SetAsideBlock::Storage* storage) {
  if (storage->raw) ::operator delete(storage->raw, kAlign);
  delete storage;
}

void* Take(std::size_t size, int alignment) {
  Kept& kept = TheKept();
  const int sizeClass = !kKeepBlocks || alignment > static_cast<int>(kStep) ? -1 : ClassOf(size);
  std::lock_guard lock(kept.mutex);
  ++kept.figures.requests;
  if (SetAsideBlock::Storage* lent = std::exchange(t_lent, nullptr);
      lent && size <= lent->bytes && alignment <= static_cast<int>(kStep)) {
    lent->lentOut = true;
    return BlockOf(*lent);
  }
  ++kept.figures.fromHeap;
  if (sizeClass < 0) return FromHeap(size, static_cast<std::size_t>(alignment));
  // A large request may take a kept block up to two classes larger (at most four times its size):
  // a list grown by doubling at load leaves its smaller blocks behind, and Bullet's temporaries
  // (the step's sorted pairs, a tree rebuild's leaves) reach a new class as play grows.
  const int lastClass = sizeClass < kSmallClasses ? sizeClass : std::min(sizeClass + 2, kClasses - 1);
  for (int c = sizeClass; c <= lastClass; ++c) {
    if (FreeBlock* block = kept.free[c]) {
      kept.free[c] = block->next;
      --kept.freeCount[c];
      kept.figures.keptBytes -= ClassSize(c);
      --kept.figures.fromHeap;
      return block;
    }
  }
  auto* raw = static_cast<unsigned char*>(::operator new(kStep + ClassSize(sizeClass), kAlign));
  new (raw) Header{static_cast<std::uint32_t>(sizeClass), kMark, nullptr};
  return raw + kStep;
}

void GiveBack(void* block) {
  if (!block) return;
  auto* bytes = static_cast<unsigned char*>(block);
  const Header& header = *reinterpret_cast<const Header*>(bytes - kStep);
  assert(header.mark == kMark &&
         "Bullet gave back a block its allocator did not make: were "
         "Bullet objects made before KeepBulletBlocks?");
  if (header.sizeClass == kNotKept) {
    const auto lead = static_cast<std::size_t>(bytes - static_cast<unsigned char*>(header.raw));
    ::operator delete (header.raw, std::align_val_t{lead});
    return;
  }
  Kept& kept = TheKept();
  std::lock_guard lock(kept.mutex);
  if (header.sizeClass == kSetAside) {
    auto* storage = static_cast<SetAsideBlock::Storage*>(header.raw);
    storage->lentOut = false;
    if (storage->orphaned) {
      kept.figures.setAsideBytes -= storage->bytes;
      FreeStorage(storage);
    }
    return;
  }
  auto* free = static_cast<FreeBlock*>(block);
  free->next = kept.free[header.sizeClass];
  kept.free[header.sizeClass] = free;
  ++kept.freeCount[header.sizeClass];
  kept.figures.keptBytes += ClassSize(static_cast<int>(header.sizeClass));
}

// At program start, before any Bullet object is made (the physics world calls it again).
[[maybe_unused]] const bool g_keptAtStart = (KeepBulletBlocks(), true);

}  // namespace

void KeepBulletBlocks() {
  static const bool kept = [] {
    TheKept();
    btAlignedAllocSetCustomAligned(&Take, &GiveBack);
    return true;
  }();
  (void)kept;
}

void KeepBulletBlocksFor(std::size_t size, std::size_t count) {
  const int sizeClass = ClassOf(size);
  if (!kKeepBlocks || sizeClass < 0) return;
  Kept& kept = TheKept();
  std::lock_guard lock(kept.mutex);
  for (std::size_t n = kept.freeCount[sizeClass]; n < count; ++n) {
    auto* raw = static_cast<unsigned char*>(::operator new(kStep + ClassSize(sizeClass), kAlign));
    new (raw) Header{static_cast<std::uint32_t>(sizeClass), kMark, nullptr};
    auto* free = reinterpret_cast<FreeBlock*>(raw + kStep);
    free->next = kept.free[sizeClass];
    kept.free[sizeClass] = free;
    ++kept.freeCount[sizeClass];
    kept.figures.keptBytes += ClassSize(sizeClass);
  }
}

SetAsideBlock::~SetAsideBlock() {
  if (!storage_) return;
  Kept& kept = TheKept();
  std::lock_guard lock(kept.mutex);
  if (t_lent == storage_) t_lent = nullptr;
  if (storage_->lentOut) {  // Bullet still holds it: it is freed when given back
    storage_->orphaned = true;
    return;
  }
  kept.figures.setAsideBytes -= storage_->bytes;
  FreeStorage(storage_);
}

void SetAsideBlock::Reserve(std::size_t bytes) {
  if (!kKeepBlocks || bytes <= this->bytes()) return;
  Kept& kept = TheKept();
  std::lock_guard lock(kept.mutex);
  if (storage_ && storage_->lentOut) return;
  auto* raw = ::operator new(kStep + bytes, kAlign);
  if (!storage_) storage_ = new Storage();
  if (storage_->raw) ::operator delete(storage_->raw, kAlign);
  kept.figures.setAsideBytes += bytes - storage_->bytes;
  storage_->raw = raw;
  storage_->bytes = bytes;
  new (raw) Header{kSetAside, kMark, storage_};
}

std::size_t SetAsideBlock::bytes() const {
  return storage_ ? storage_->bytes : 0;
}

LendToBullet::LendToBullet(SetAsideBlock& block) : before_(t_lent) {
  t_lent = block.storage_ && !block.storage_->lentOut ? block.storage_ : nullptr;
}

LendToBullet::~LendToBullet() {
  t_lent = before_;
}

bool BulletBlocksKept() {
  return kKeepBlocks;
}

BulletMemoryFigures BulletMemory() {
  Kept& kept = TheKept();
  std::lock_guard lock(kept.mutex);
  return kept.figures;
}

}  // namespace gf::engine
