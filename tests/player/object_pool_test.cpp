// The pool: pre-fill under named parents, first free copy, growth, and the first-entry fallback.
#include <gtest/gtest.h>

#include "tests/player/player_world.h"

namespace gf::game::testing {
namespace {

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
  for (int i = 0; i < 5; ++i) pool->GetPooledObject(ObjectTypes::PlayerBullet);
  EXPECT_EQ(pool->pooledObjectInfoList[0].pooledList.size(), 5u) << "five in use need no growth";
  pool->GetPooledObject(ObjectTypes::PlayerBullet);
  EXPECT_EQ(pool->pooledObjectInfoList[0].pooledList.size(), 6u) << "the sixth grows it as before";
}

TEST(ObjectPool, GrowsByExactlyTheLargestNumberInUseAtOnce) {
  PlayerWorld world;
  ObjectPool* pool =
      world.AddPool(0, true, {{ObjectTypes::EnemyBullet, world.BulletTemplate(ObjectTypes::EnemyBullet)}});
  world.Start();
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
  b->Activate(false);
  EXPECT_EQ(pool->GetPooledObject(ObjectTypes::PlayerBullet), b);
}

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
  EXPECT_FALSE(pool->pooledObjectInfoList[0].parentObject);
  EXPECT_EQ(world.scene->FindPath("/PooledObjects")->transform().ChildCount(), 0u);
  const auto& lines = world.engine.log().lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("pool: entry 0", 0) == 0; }));

  PlayerWorld empty;
  ObjectPool* none = empty.AddPool(2, true, {});
  empty.Start();
  EXPECT_EQ(none->GetPooledObject(ObjectTypes::PlayerBullet), nullptr);
}

}  // namespace
}  // namespace gf::game::testing
