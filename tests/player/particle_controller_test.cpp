// Pooled effects return themselves after their play time, the first showing of each copy included.
#include "game/player/particle_controller.h"

#include <gtest/gtest.h>

#include "engine/fx/particle_system.h"
#include "tests/player/player_world.h"

namespace gf::game::testing {
namespace {

TEST(ParticleController, PlayTimeIsLifetimePlusDurationOverSpeed) {
  EXPECT_FLOAT_EQ(ParticlePlayTime(0.5f, 1.f, 1.f), 1.5f);
  EXPECT_FLOAT_EQ(ParticlePlayTime(0.5f, 1.f, 2.f), 0.75f);
  EXPECT_FLOAT_EQ(ParticlePlayTime(0.5f, 1.f, 0.f), 0.f);
}

TEST(ParticleController, EveryShowingOfAPooledCopyLastsItsFullPlayTime) {
  PlayerWorld world;
  auto effect = world.EffectTemplate();
  auto* system = effect->root().Attach<engine::ParticleSystem>();
  system->duration = 1.f;
  system->startLifetime = 0.5f;
  system->simulationSpeed = 2.f;
  ObjectPool* pool = world.AddPool(1, false, {{ObjectTypes::BulletHitParticle, effect}});
  world.Start();
  world.Frame();
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing == 0 ? "first showing" : "second showing");
    engine::SceneObject* copy = pool->GetPooledObject(ObjectTypes::BulletHitParticle);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->Find<ParticleController>()->playTime(), 0.75f);
    world.Frames(44);
    EXPECT_TRUE(copy->IsActive());
    world.Frame();  // 45 frames: 0.75 s
    EXPECT_FALSE(copy->IsActive());
  }
  // Deactivated early, the pending disable is cancelled and the next showing starts afresh.
  engine::SceneObject* copy = pool->GetPooledObject(ObjectTypes::BulletHitParticle);
  world.Frames(30);
  copy->Activate(false);
  copy->Activate(true);
  world.Frames(30);
  EXPECT_TRUE(copy->IsActive());
  world.Frames(15);
  EXPECT_FALSE(copy->IsActive());
}

}  // namespace
}  // namespace gf::game::testing
