// The bullet: lifetime, hit (impact effect, push of nearby bodies), the 2-second return, and every
// flight starting whole.
#include "game/player/bullet.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/address_sanitizer.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "tests/player/player_world.h"

namespace gf::game::testing {
namespace {

class BulletFlight : public ::testing::Test {
 protected:
  PlayerWorld world;

  // Without dynamic the box is a bare collider and freeze is ignored. Dynamic boxes have gravity
  // off, so any speed they show in a test comes from a push and not from falling.
  engine::SceneObject* Box(const std::string& name, glm::vec3 at, glm::vec3 size, bool dynamic,
                           int32_t freeze = 0) {
    engine::SceneObject* o = world.scene->CreateObject(name);
    o->transform().SetPosition(at);
    o->Attach<engine::BoxCollider>()->SetSize(size);
    if (dynamic) {
      auto* body = o->Attach<engine::RigidBody>();
      body->SetGravity(false);
      body->SetConstraints(freeze);
    }
    return o;
  }
  // Takes a free copy from the pool and launches it as a gun would. The pool must still have a
  // free copy of the kind, and velocity must not be zero because its normalised form is the
  // facing. Reset comes first, then the damage and speed of this flight are set on top of it.
  Bullet* Fire(ObjectTypes type, glm::vec3 from, glm::vec3 velocity) {
    engine::SceneObject* o = world.pool->GetPooledObject(type);
    EXPECT_NE(o, nullptr);
    Bullet* b = o->Find<Bullet>();
    b->ResetBullet(from, glm::normalize(velocity));
    b->damage = 5.f;
    b->rb->SetVelocity(velocity);
    return b;
  }
};

// The frame loop steps 60 times a second, so the 5 s lifetime is 300 frames: after 299 the bullet
// is still active, and the next frame returns it.
TEST_F(BulletFlight, ABulletThatStrikesNothingReturnsAfterItsLifetimeWithItsModelShown) {
  world.AddStandardPool(2, false);
  world.Start();
  world.Frame();
  Bullet* b = Fire(ObjectTypes::PlayerBullet, {0, 0, 0}, {0, 0, 20});
  EXPECT_FLOAT_EQ(b->bulletLifeTime, 5.f);
  world.Frames(299);
  EXPECT_TRUE(b->object().IsActive());
  world.Frame();
  EXPECT_FALSE(b->object().IsActive()) << "free again after 5 s";
  EXPECT_TRUE(b->isModelShown() || b->transform().Child(0)->object().IsActive());
}

TEST_F(BulletFlight,
       APlayerBulletHitPlaysTheEffectPushesDynamicBodiesNotFrozenOnesAndReturnsAfterTwoSeconds) {
  world.AddStandardPool(2, false, /*effectsReturn=*/false);
  world.Start();
  // The wall is 0.5 thick around z = 5, so its near face is at z = 4.75. At 20 units a second the
  // bullet covers a third of a unit per frame and gets there in about 15 frames.
  Box("Wall", {0, 0, 5}, {10, 10, 0.5f}, false);
  engine::SceneObject* loose = Box("Loose", {1.5f, 0, 3.5f}, {1, 1, 1}, true);
  // Mirrors the loose box at the same distance from the hit, so the constraint is the one
  // difference between them. Both boxes start 1 unit to the side of the bullet's path and leave it
  // clear.
  engine::SceneObject* frozen = Box("Frozen", {-1.5f, 0, 3.5f}, {1, 1, 1}, true, engine::Freeze::All);
  world.Frame();
  Bullet* b = Fire(ObjectTypes::PlayerBullet, {0, 0, 0}, {0, 0, 20});
  int frames = 0;
  // Stops on the very frame the model is hidden, so the frame counts below start from the hit. The
  // limit of 60 frames keeps a bullet that misses from looping for ever.
  while (b->isModelShown() && frames < 60) {
    world.Frame();
    ++frames;
  }
  ASSERT_FALSE(b->isModelShown()) << "the bullet never struck the wall";
  EXPECT_TRUE(b->rb->kinematic) << "a hit bullet freezes where it is";
  std::vector<engine::SceneObject*> effects = world.ActiveCopies(ObjectTypes::BulletHitParticle);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_NEAR(glm::length(effects[0]->transform().position() - b->transform().position()), 0.f, 1e-3f);
  world.Frames(5);
  EXPECT_GT(glm::length(loose->Find<engine::RigidBody>()->velocity()), 0.1f) << "pushed away from the hit";
  EXPECT_NEAR(glm::length(frozen->transform().position() - glm::vec3(-1.5f, 0, 3.5f)), 0.f, 1e-4f);
  // With the 5 frames above this makes 119 since the hit, one short of the 120 that make 2 s. The
  // two frames that follow carry it past the return.
  world.Frames(114);  // 2 s after the hit
  EXPECT_TRUE(b->object().IsActive()) << "hidden and waiting";
  world.Frames(2);
  EXPECT_FALSE(b->object().IsActive());
  // The hit hid the model and made the body kinematic. Both must be undone by the time the copy is
  // free, or its next user would get an invisible bullet that does not move.
  EXPECT_TRUE(b->transform().Child(0)->object().IsActive()) << "returns with its model shown";
  EXPECT_FALSE(b->rb->kinematic);
}

// The pool makes room at load for all its bullets hitting together: a volley of every bullet
// striking a wall in the same step, more than ever hit at once before, takes no routine frame from
// the heap for their hits and 2 s waits.
TEST_F(BulletFlight, EveryPooledBulletHittingAtOnceTakesNoNewRoutineFrames) {
  if (engine::kUnderAddressSanitizer)
    GTEST_SKIP() << "frames go back to the heap under the address sanitizer";
  constexpr int kEach = 60;
  world.AddStandardPool(kEach, false, false);
  world.Start();
  Box("Wall", {0, 0, 5}, {40, 40, 0.5f}, false);
  world.Frame();
  // Read after the pool has started, so frames made at load are already counted and any rise from
  // here on comes from the volley.
  const std::size_t made = engine::RoutineFramesMade();
  std::vector<Bullet*> bullets;
  for (int i = 0; i < 2 * kEach; ++i) {
    const ObjectTypes kind = i < kEach ? ObjectTypes::PlayerBullet : ObjectTypes::EnemyBullet;
    // Lays the 120 bullets out in 12 columns and 10 rows, from (-6, -5) for i = 0 to (5, 4) for i
    // = 119, all inside the 40 by 40 wall. They share one z and one speed, so they reach the wall
    // in the same step. The first five rows are player bullets, the rest enemy bullets.
    bullets.push_back(Fire(kind, {float(i % 12) - 6.f, float(i / 12) - 5.f, 0.f}, {0, 0, 20}));
  }
  // Half a second is enough for 10 units of flight, about twice the distance to the wall.
  world.Frames(30);
  for (Bullet* b : bullets) ASSERT_FALSE(b->isModelShown()) << "every bullet struck the wall";
  // Brings the total to 160 frames. The hits come at about frame 15 and the wait takes 120 more,
  // so the bullets are back by then with some room to spare.
  world.Frames(130);
  for (Bullet* b : bullets) EXPECT_FALSE(b->object().IsActive()) << "every bullet is back in the pool";
  EXPECT_EQ(engine::RoutineFramesMade(), made);
}

TEST_F(BulletFlight, AnEnemyBulletHitPushesNothing) {
  world.AddStandardPool(2, false, false);
  world.Start();
  Box("Wall", {0, 0, 5}, {10, 10, 0.5f}, false);
  engine::SceneObject* loose = Box("Loose", {1.0f, 0, 3.5f}, {1, 1, 1}, true);
  world.Frame();
  Bullet* b = Fire(ObjectTypes::EnemyBullet, {0, 0, 0}, {0, 0, 20});
  // Force and radius are set high on purpose. The loose box is well within 5 units of the hit, so
  // if it stays still the reason is the bullet's kind and not a weak or distant blast.
  b->explosionForce = 500.f;
  b->explosionRadius = 5.f;
  world.Frames(40);
  EXPECT_FALSE(b->isModelShown());
  EXPECT_LT(glm::length(loose->Find<engine::RigidBody>()->velocity()), 1e-4f);
}

// The pool holds one bullet and cannot grow, so the second Fire has to get the same copy. This
// shows that a reset clears what a hit cut short has left behind.
TEST_F(BulletFlight, ABulletDeactivatedDuringItsHitWaitFliesWholeNextTime) {
  world.AddStandardPool(1, false, false);
  world.Start();
  world.Frame();
  Bullet* b = Fire(ObjectTypes::PlayerBullet, {0, 0, 0}, {0, 0, 20});
  // Called directly, so no wall is needed and the moment of the hit is known exactly.
  b->BulletHitBehaviour();
  b->BulletHitBehaviour();  // only the first call acts
  EXPECT_EQ(world.ActiveCopies(ObjectTypes::BulletHitParticle).size(), 1u);
  // Half a second into the 2 s wait, so the bullet's own return has not run and the hit state is
  // still in place.
  world.Frames(30);
  b->object().Activate(false);  // as the lifetime call does when it falls inside the wait
  world.Frames(2);
  Bullet* again = Fire(ObjectTypes::PlayerBullet, {0, 0, 0}, {0, 0, 20});
  ASSERT_EQ(again, b);
  EXPECT_TRUE(again->isModelShown());
  EXPECT_FALSE(again->rb->kinematic);
  // Five frames at 20 units a second carry the bullet about 1.67 units, past the limit of 1. A
  // body left kinematic would still be at the start.
  world.Frames(5);
  EXPECT_GT(again->transform().position().z, 1.f) << "the body flies again";
}

// Player bullets come out of a reset able to multiply and enemy bullets unable to. Any other kind
// keeps the value it had, which is why PropParticle is tried with both.
TEST_F(BulletFlight, ResetSetsCanMultiplyByKindAndLeavesOtherKindsAlone) {
  world.AddStandardPool(1, false);
  world.Start();
  world.Frame();
  struct Row {
    ObjectTypes type;
    bool before, after;
  };
  for (Row row : {Row{ObjectTypes::PlayerBullet, false, true}, Row{ObjectTypes::EnemyBullet, true, false},
                  Row{ObjectTypes::PropParticle, true, true}, Row{ObjectTypes::PropParticle, false, false}}) {
    // The copy is always taken as a PlayerBullet and then relabelled, since the reset goes by
    // bulletType and not by the entry the copy came from.
    Bullet* b = world.pool->GetPooledObject(ObjectTypes::PlayerBullet)->Find<Bullet>();
    b->bulletType = row.type;
    b->canMultiply = row.before;
    // Any value other than -1 would do; it lets the check below see that the reset really wrote
    // the field.
    b->bulletID = 4;
    b->ResetBullet({1, 2, 3}, {1, 0, 0});
    EXPECT_EQ(b->canMultiply, row.after) << static_cast<int>(row.type);
    EXPECT_EQ(b->bulletID, -1);
    EXPECT_NEAR(glm::length(b->transform().forward() - glm::vec3(1, 0, 0)), 0.f, 1e-5f);
    // Frees the pool's single copy for the next row, which would otherwise get none.
    b->object().Activate(false);
  }
}

}  // namespace
}  // namespace gf::game::testing
