// Bullet's blocks are kept by size and handed out again: a world that keeps doing the same things
// stops taking new blocks from the heap once it has done them.
#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/physics/physics_test_util.h"

namespace gf::engine::test {
namespace {

bool AlignedTo(const void* p, std::uintptr_t alignment) {
  return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

// Every size Bullet asks for gets an aligned block it can fill, kept or not (the sanitizer checks
// the writes and that each block goes back the way it came).
TEST(BulletMemoryTest, EverySizeAndAlignmentGetsABlockItCanFill) {
  KeepBulletBlocks();
  struct Case {
    std::size_t size;
    int alignment;
  };
  const Case cases[] = {{0, 16},     {1, 16},      {48, 16},           {512, 16},     {513, 16},
                        {3000, 16},  {200000, 16}, {1 << 20, 16},      {3 << 20, 16}, {100, 64},
                        {5000, 128}, {24, 8},      {(1 << 20) + 1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes aligned to " << c.alignment);
    void* block = btAlignedAlloc(c.size, c.alignment);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AlignedTo(block, c.alignment < 16 ? 16 : c.alignment));
    std::memset(block, 0xab, c.size);
    btAlignedFree(block);
  }
  btAlignedFree(nullptr);
}

TEST(BulletMemoryTest, ABlockGivenBackServesTheNextRequestOfItsSize) {
  KeepBulletBlocks();
  if (!BulletBlocksKept()) GTEST_SKIP() << "blocks go back to the heap under the address sanitizer";
  for (std::size_t size : {std::size_t{40}, std::size_t{500}, std::size_t{3000}, std::size_t{700000}}) {
    SCOPED_TRACE(size);
    void* first = btAlignedAlloc(size, 16);
    btAlignedFree(first);
    const BulletMemoryFigures before = BulletMemory();
    void* again = btAlignedAlloc(size, 16);
    const BulletMemoryFigures after = BulletMemory();
    EXPECT_EQ(again, first);
    EXPECT_EQ(after.requests, before.requests + 1);
    EXPECT_EQ(after.fromHeap, before.fromHeap);
    btAlignedFree(again);
  }
  // A large request takes a larger kept block rather than a new one; a small one only its own size.
  void* big = btAlignedAlloc(900000, 16);  // the 1 MB class
  btAlignedFree(big);
  const BulletMemoryFigures before = BulletMemory();
  void* smaller = btAlignedAlloc(300000, 16);  // the 512 KB class, or up to two classes larger
  EXPECT_EQ(BulletMemory().fromHeap, before.fromHeap);
  btAlignedFree(smaller);
}

// A pooled bullet's life over and over, beside a resting pile: switched on, flying, hitting,
// made kinematic, switched off. After the first rounds Bullet's tree nodes, pairs and contact
// records come from the kept blocks.
TEST(BulletMemoryTest, AWorldRepeatingItsPlayTakesNoNewBlocksOnceWarm) {
  if (!BulletBlocksKept()) GTEST_SKIP() << "blocks go back to the heap under the address sanitizer";
  PhysicsWorld world;
  AddFloor(world);
  for (int i = 0; i < 12; ++i) AddDynamicBox(world, {float(i % 4) * 1.05f, 0.5f + float(i / 4), 0.f});
  const Placed bullet = AddBall(world, {0, 2, -6}, 0.1f);
  const auto round = [&] {
    world.SetKinematic(bullet.body, false);
    world.SetBodyEnabled(bullet.body, true);
    world.SetPose(bullet.body, {.position = {1.5f, 1.5f, -6.f}});
    world.SetVelocity(bullet.body, {0, 0, 40});
    for (int s = 0; s < 20; ++s) world.Step(kStep);
    world.SetKinematic(bullet.body, true);
    world.SetBodyEnabled(bullet.body, false);
    for (int s = 0; s < 5; ++s) world.Step(kStep);
  };
  for (int r = 0; r < 8; ++r) round();  // the pile is knocked into its resting place
  const BulletMemoryFigures before = BulletMemory();
  for (int r = 0; r < 10; ++r) round();
  const BulletMemoryFigures after = BulletMemory();
  EXPECT_GT(after.requests, before.requests + 10);  // Bullet does ask, every round
  EXPECT_EQ(after.fromHeap, before.fromHeap);
}

// A block set aside for one list: while lent, Bullet's first request takes it if it fits, and only
// that one; it comes back when Bullet frees it, and serves again.
TEST(BulletMemoryTest, ABlockSetAsideServesTheFirstRequestThatFitsWhileLent) {
  KeepBulletBlocks();
  if (!BulletBlocksKept()) GTEST_SKIP() << "nothing is set aside under the address sanitizer";
  SetAsideBlock block;
  block.Reserve(40000);
  EXPECT_EQ(block.bytes(), 40000u);
  void* lent = nullptr;
  {
    LendToBullet lend(block);
    const BulletMemoryFigures before = BulletMemory();
    lent = btAlignedAlloc(36000, 16);
    void* next = btAlignedAlloc(36000, 16);  // the loan ended with the first request
    EXPECT_NE(next, lent);
    EXPECT_EQ(BulletMemory().requests, before.requests + 2);
    std::memset(lent, 0xab, 36000);
    btAlignedFree(next);
  }
  {
    LendToBullet lend(block);  // still with Bullet: nothing to lend
    void* other = btAlignedAlloc(100, 16);
    EXPECT_NE(other, lent);
    btAlignedFree(other);
  }
  btAlignedFree(lent);
  for (const std::size_t size : {std::size_t{40000}, std::size_t{24}}) {
    LendToBullet lend(block);
    void* again = btAlignedAlloc(size, 16);
    EXPECT_EQ(again, lent) << size << " bytes";
    btAlignedFree(again);
  }
  {
    LendToBullet lend(block);
    void* tooBig = btAlignedAlloc(50000, 16);  // goes to the kept lists, and the loan ends
    void* fits = btAlignedAlloc(100, 16);
    EXPECT_NE(tooBig, lent);
    EXPECT_NE(fits, lent);
    btAlignedFree(fits);
    btAlignedFree(tooBig);
  }
  // Gone while Bullet holds it: freed when Bullet gives it back.
  auto gone = std::make_unique<SetAsideBlock>();
  gone->Reserve(1000);
  const std::uint64_t setAside = BulletMemory().setAsideBytes;
  void* held = nullptr;
  {
    LendToBullet lend(*gone);
    held = btAlignedAlloc(800, 16);
  }
  gone.reset();
  btAlignedFree(held);
  EXPECT_EQ(BulletMemory().setAsideBytes, setAside - 1000);
}

}  // namespace
}  // namespace gf::engine::test
