// The pool: pre-fill under named parents, first free copy, growth, and the first-entry fallback.
#include <gtest/gtest.h>

#include "tests/player/player_world.h"

namespace gf::game::testing {
namespace {

// Two of the three entries have the same kind, so two parents have the same name. The test
// therefore matches parents to entries by child position and not by name.
TEST(ObjectPool, PreFillsEveryEntryInactiveUnderItsNamedParent) {
  PlayerWorld world;
  auto first = world.BulletTemplate(ObjectTypes::PlayerBullet);
  auto second = world.BulletTemplate(ObjectTypes::PlayerBullet);
  ObjectPool* pool = world.AddPool(3, false,
                                   {{ObjectTypes::PlayerBullet, first},
                                    {ObjectTypes::BulletHitParticle, world.EffectTemplate()},
                                    {ObjectTypes::PlayerBullet, second}});
  world.Start();
  engine::SceneObject* root = world.scene->FindPath("/PooledObjects");
  ASSERT_NE(root, nullptr);
  const char* names[] = {"PlayerBulletParent", "BulletHitParticleParent", "PlayerBulletParent"};
  ASSERT_EQ(root->transform().ChildCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const PooledObjectInfo& entry = pool->pooledObjectInfoList[i];
    EXPECT_EQ(entry.parentObject->name(), names[i]);
    EXPECT_EQ(&entry.parentObject->transform(), root->transform().Child(i));
    ASSERT_EQ(entry.pooledList.size(), 3u);
    for (const auto& copy : entry.pooledList) {
      EXPECT_FALSE(copy->IsActive());
      EXPECT_EQ(copy->transform().parent(), &entry.parentObject->transform());
    }
  }
  // Two entries of one kind: only the first serves requests.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(pool->GetPooledObject(ObjectTypes::PlayerBullet),
              pool->pooledObjectInfoList[0].pooledList[i].get());
  EXPECT_EQ(pool->GetPooledObject(ObjectTypes::PlayerBullet), nullptr);
}

// A level makes many more bullets than bursts at load: an entry's own amount stands for the pool's.
TEST(ObjectPool, AnEntrysOwnAmountAtStartStandsForThePoolsAmount) {
  // The entries ask for 5, nothing and 0 copies, against the pool's amount of 2. The one that asks
  // for nothing gets 2, while an explicit 0 is respected and makes none.
  PlayerWorld world;
  ObjectPool* pool =
      world.AddPool(2, true,
                    {{ObjectTypes::PlayerBullet, world.BulletTemplate(ObjectTypes::PlayerBullet), 5},
                     {ObjectTypes::BulletHitParticle, world.EffectTemplate()},
                     {ObjectTypes::EnemyBullet, world.BulletTemplate(ObjectTypes::EnemyBullet), 0}});
  world.Start();
  EXPECT_EQ(pool->pooledObjectInfoList[0].pooledList.size(), 5u);
  EXPECT_EQ(pool->pooledObjectInfoList[1].pooledList.size(), 2u);
  EXPECT_EQ(pool->pooledObjectInfoList[2].pooledList.size(), 0u);
  // None of these copies is freed, so all five stay in use and the request after the loop has to
  // grow the entry by one.
  for (int i = 0; i < 5; ++i) pool->GetPooledObject(ObjectTypes::PlayerBullet);
  EXPECT_EQ(pool->pooledObjectInfoList[0].pooledList.size(), 5u) << "five in use need no growth";
  pool->GetPooledObject(ObjectTypes::PlayerBullet);
  EXPECT_EQ(pool->pooledObjectInfoList[0].pooledList.size(), 6u) << "the sixth grows it as before";
}

// The pool starts empty, so the first three requests each add one copy. Once those are freed, two
// more requests reuse them and the size stays at 3.
TEST(ObjectPool, GrowsByExactlyTheLargestNumberInUseAtOnce) {
  PlayerWorld world;
  ObjectPool* pool =
      world.AddPool(0, true, {{ObjectTypes::EnemyBullet, world.BulletTemplate(ObjectTypes::EnemyBullet)}});
  world.Start();
  // A reference to the live entry, so the sizes read below follow the growth.
  const PooledObjectInfo& entry = pool->pooledObjectInfoList[0];
  EXPECT_TRUE(entry.pooledList.empty());
  std::vector<engine::SceneObject*> taken;
  for (int i = 0; i < 3; ++i) taken.push_back(pool->GetPooledObject(ObjectTypes::EnemyBullet));
  ASSERT_EQ(entry.pooledList.size(), 3u);
  for (engine::SceneObject* o : taken) {
    EXPECT_TRUE(o->IsActiveInTree()) << "a grown copy comes out in use";
    EXPECT_EQ(o->transform().parent(), &entry.parentObject->transform());
  }
  for (engine::SceneObject* o : taken) o->Activate(false);
  pool->GetPooledObject(ObjectTypes::EnemyBullet);
  pool->GetPooledObject(ObjectTypes::EnemyBullet);
  EXPECT_EQ(entry.pooledList.size(), 3u) << "free copies are reused before any growth";
}

TEST(ObjectPool, WithoutGrowthAFullKindGivesNoneUntilACopyFreesItself) {
  PlayerWorld world;
  ObjectPool* pool =
      world.AddPool(2, false, {{ObjectTypes::PlayerBullet, world.BulletTemplate(ObjectTypes::PlayerBullet)}});
  world.Start();
  engine::SceneObject* a = pool->GetPooledObject(ObjectTypes::PlayerBullet);
  engine::SceneObject* b = pool->GetPooledObject(ObjectTypes::PlayerBullet);
  ASSERT_TRUE(a && b && a != b);
  EXPECT_EQ(pool->GetPooledObject(ObjectTypes::PlayerBullet), nullptr);
  // Frees the second copy while the first stays in use, so the next request can be met only by
  // this one.
  b->Activate(false);
  EXPECT_EQ(pool->GetPooledObject(ObjectTypes::PlayerBullet), b);
}

// GlassParticle has no entry, so its request goes to the first entry and takes the free
// PlayerBullet copy. The second request finds none free and gets nothing even though growth is on,
// so a kind without an entry cannot swell another kind's list.
TEST(ObjectPool, AKindWithoutAnEntryBorrowsTheFirstEntryButNeverGrowsIt) {
  PlayerWorld world;
  ObjectPool* pool =
      world.AddPool(1, true, {{ObjectTypes::PlayerBullet, world.BulletTemplate(ObjectTypes::PlayerBullet)}});
  world.Start();
  engine::SceneObject* borrowed = pool->GetPooledObject(ObjectTypes::GlassParticle);
  EXPECT_EQ(borrowed, pool->pooledObjectInfoList[0].pooledList[0].get());
  EXPECT_EQ(pool->GetPooledObject(ObjectTypes::GlassParticle), nullptr);
  EXPECT_EQ(pool->pooledObjectInfoList[0].pooledList.size(), 1u);
}

TEST(ObjectPool, AnEntryOfKindNoneIsSkippedWithALogLineAndAnEmptyListGivesNone) {
  PlayerWorld world;
  ObjectPool* pool =
      world.AddPool(2, true, {{ObjectTypes::None, world.BulletTemplate(ObjectTypes::PlayerBullet)}});
  world.Start();
  // A skipped entry gets neither a parent nor copies, although the common root is still created.
  EXPECT_FALSE(pool->pooledObjectInfoList[0].parentObject);
  EXPECT_EQ(world.scene->FindPath("/PooledObjects")->transform().ChildCount(), 0u);
  const auto& lines = world.engine.log().lines();
  // Searching backwards from position 0 can match only at the start of the line, so this tests how
  // the line begins.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("pool: entry 0", 0) == 0; }));

  // A second world for the empty list, where there is not even a first entry to fall back on.
  PlayerWorld empty;
  ObjectPool* none = empty.AddPool(2, true, {});
  empty.Start();
  EXPECT_EQ(none->GetPooledObject(ObjectTypes::PlayerBullet), nullptr);
}

// The pool finds the first free copy from copies it saw go inactive, not by a scan: the order
// must still be the list's, whoever switched copies on or off and however.
TEST(ObjectPool, HandsOutTheFirstFreeCopyInListOrderWhoeverFreedOrTookIt) {
  PlayerWorld world;
  ObjectPool* pool = world.AddPool(6, false, {{ObjectTypes::BulletHitParticle, world.EffectTemplate(false)}});
  world.Start();
  const auto& list = pool->pooledObjectInfoList[0].pooledList;
  const auto take = [&] { return pool->GetPooledObject(ObjectTypes::BulletHitParticle); };
  // Puts all six copies in use, so from here on the free ones are just those the test frees
  // itself.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(take(), list[i].get());
  // Freed out of order: 4, then 1, then 3.
  for (int i : {4, 1, 3}) list[i]->Activate(false);
  // Copy 4 was freed first, but 1 and then 3 come out because they stand earlier in the list. That
  // leaves 4 as the one free copy.
  EXPECT_EQ(take(), list[1].get());
  EXPECT_EQ(take(), list[3].get());
  // Someone else switches 4 back on: it is not free, and is skipped.
  list[4]->Activate(true);
  // The pool saw copy 4 go inactive but did not hand it out itself, so it has to check that a
  // remembered copy is still inactive before giving it away.
  EXPECT_EQ(take(), nullptr);
  // A copy freed by its parent going inactive is free too; the parent back on makes them in use.
  engine::SceneObject* parent = pool->pooledObjectInfoList[0].parentObject.get();
  parent->Activate(false);
  // Copy 0 was never switched off itself. It counts as free because its parent is inactive, and it
  // is the first in the list.
  EXPECT_EQ(take(), list[0].get()) << "an inactive parent frees every copy under it";
  parent->Activate(true);
  // With the parent on again, the copies that were not switched off themselves are active once
  // more, so none may be left over as free.
  EXPECT_EQ(take(), nullptr);
  // A copy destroyed is never handed out.
  list[2]->Activate(false);
  // Copy 2 is free when it is destroyed, so it would be next in line. The frame lets the
  // destruction finish, and then copy 5 must be handed out even though 2 comes before it in the
  // list.
  world.scene->Destroy(*list[2]);
  world.Frame();
  list[5]->Activate(false);
  EXPECT_EQ(take(), list[5].get());
}

}  // namespace
}  // namespace gf::game::testing
