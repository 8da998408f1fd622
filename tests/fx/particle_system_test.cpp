// Particle play time, counts, bursts, looping, colour and size over life, seeded repeatability.
#include "engine/fx/particle_system.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/fx/outline.h"
#include "tests/core/test_support.h"

namespace gf::engine {
namespace {

constexpr float kDt = 1.f / 60.f;

struct FxScene : testing::LiveScene {
  SceneObject* effect = nullptr;
  ParticleSystem* ps = nullptr;
  // Built inactive, like a pooled effect, so the settings are in place before it plays.
  FxScene() {
    effect = scene->CreateObject("Effect");
    effect->Activate(false);
    ps = effect->Attach<ParticleSystem>();
  }
  // Seconds of frames until the effect stops playing (capped at 10 s).
  float SecondsUntilStopped() {
    int frames = 0;
    while (ps->isPlaying() && frames < 600) {
      Frames(1, kDt);
      ++frames;
    }
    return frames * kDt;
  }
};

TEST(ParticleSystem, PlayLastsLifetimePlusDurationOverSpeed) {
  struct Case {
    float duration, lifetime, speed, expected;
  };
  for (Case c : {Case{1.f, 0.5f, 1.f, 1.5f}, Case{1.f, 0.5f, 2.f, 0.75f}, Case{2.f, 1.f, 0.5f, 6.f}}) {
    SCOPED_TRACE(::testing::Message() << "duration " << c.duration << " speed " << c.speed);
    FxScene s;
    s.ps->duration = c.duration;
    s.ps->startLifetime = c.lifetime;
    s.ps->simulationSpeed = c.speed;
    s.ps->rateOverTime = 50.f;
    EXPECT_FLOAT_EQ(s.ps->PlayDuration(), c.expected);
    s.effect->Activate(true);  // plays on enable
    EXPECT_TRUE(s.ps->isPlaying());
    EXPECT_NEAR(s.SecondsUntilStopped(), c.expected, 2.5f * kDt);
    EXPECT_EQ(s.ps->particleCount(), 0);
  }
}

TEST(ParticleSystem, RateAndBurstCountsAndTheParticleCap) {
  FxScene s;
  s.ps->duration = 1.f;
  s.ps->startLifetime = 5.f;  // nothing dies during the cycle
  s.ps->rateOverTime = 30.f;
  s.ps->bursts = {{0.f, 12}, {0.5f, 7}};
  s.effect->Activate(true);
  EXPECT_EQ(s.ps->particleCount(), 12) << "a burst at 0 goes out on play";
  s.Frames(29, kDt);  // 0.483 s
  EXPECT_NEAR(s.ps->particleCount(), 12 + 14, 1);
  s.Frames(2, kDt);  // past 0.5 s: the second burst
  EXPECT_NEAR(s.ps->particleCount(), 12 + 7 + 15, 1);
  s.Frames(40, kDt);  // the cycle is over
  EXPECT_EQ(s.ps->particleCount(), 12 + 7 + 30);
  EXPECT_FALSE(s.ps->isEmitting());

  FxScene capped;
  capped.ps->bursts = {{0.f, 500}};
  capped.ps->maxParticles = 64;
  capped.effect->Activate(true);
  EXPECT_EQ(capped.ps->particleCount(), 64);
}

TEST(ParticleSystem, LoopingReFiresBurstsEachCycleUntilStopped) {
  FxScene s;
  s.ps->duration = 0.5f;
  s.ps->looping = true;
  s.ps->startLifetime = 0.2f;
  s.ps->rateOverTime = 0.f;
  s.ps->bursts = {{0.25f, 5}};
  s.effect->Activate(true);
  int seen = 0;
  for (int f = 0; f < 90; ++f) {  // 1.5 s: three cycles
    int before = s.ps->particleCount();
    s.Frames(1, kDt);
    if (s.ps->particleCount() > before) seen += s.ps->particleCount() - before;
  }
  EXPECT_EQ(seen, 15);
  s.ps->Stop();
  EXPECT_NEAR(s.SecondsUntilStopped(), 0.2f, 0.25f);
  EXPECT_FALSE(s.ps->isPlaying());
}

TEST(ParticleSystem, ColourAndSizeOverLifeAtSampleAges) {
  FxScene s;
  s.ps->startColor = {1.f, 0.5f, 0.f, 1.f};
  s.ps->colorOverLifeStart = {1.f, 1.f, 1.f, 1.f};
  s.ps->colorOverLifeEnd = {0.f, 1.f, 1.f, 0.f};
  s.ps->startSize = 2.f;
  s.ps->sizeOverLifeStart = 1.f;
  s.ps->sizeOverLifeEnd = 0.f;
  struct Sample {
    float age;
    Color color;
    float size;
  };
  for (Sample c : {Sample{0.f, {1.f, 0.5f, 0.f, 1.f}, 2.f}, Sample{0.5f, {0.5f, 0.5f, 0.f, 0.5f}, 1.f},
                   Sample{1.f, {0.f, 0.5f, 0.f, 0.f}, 0.f}, Sample{3.f, {0.f, 0.5f, 0.f, 0.f}, 0.f}}) {
    SCOPED_TRACE(c.age);
    Color got = s.ps->ColorAt(c.age, 1.f);
    EXPECT_NEAR(got.r, c.color.r, 1e-5f);
    EXPECT_NEAR(got.g, c.color.g, 1e-5f);
    EXPECT_NEAR(got.a, c.color.a, 1e-5f);
    EXPECT_NEAR(s.ps->SizeAt(c.age, 1.f), c.size, 1e-5f);
  }
}

TEST(ParticleSystem, MotionFollowsShapeSpeedAndGravityAndStandsStillAtTimeScaleZero) {
  FxScene s;
  s.effect->transform().SetPosition({0, 10, 0});
  s.effect->transform().SetEulerDegrees({-90, 0, 0});  // +z turned to point up
  s.ps->shape = ParticleShape::Cone;
  s.ps->shapeAngle = 0.f;
  s.ps->shapeRadius = 0.f;
  s.ps->startSpeed = 4.f;
  s.ps->gravityModifier = 1.f;
  s.ps->startLifetime = 10.f;
  s.ps->rateOverTime = 0.f;
  s.ps->bursts = {{0.f, 1}};
  s.effect->Activate(true);
  s.Frames(30, kDt);
  const LiveParticle& p = s.ps->particles().at(0);
  // Semi-implicit steps of 1/60 s: close to y = 10 + 4t - 9.81t^2/2 at t = 0.5.
  EXPECT_NEAR(p.position.y, 10.f + 2.f - 9.81f * 0.125f, 0.1f);
  EXPECT_NEAR(p.position.x, 0.f, 1e-4f);
  glm::vec3 before = p.position;
  s.engine.time().timeScale = 0.f;
  s.Frames(10, kDt);
  EXPECT_EQ(s.ps->particles().at(0).position, before);
}

TEST(ParticleSystem, SameSeedSameParticles) {
  auto positions = [] {
    FxScene s;
    s.ps->bursts = {{0.f, 20}};
    s.ps->shape = ParticleShape::Sphere;
    s.effect->Activate(true);
    s.Frames(3, kDt);
    std::vector<glm::vec3> out;
    for (const LiveParticle& p : s.ps->particles()) out.push_back(p.position);
    return out;
  };
  EXPECT_EQ(positions(), positions());
}

// Effects draw from a sequence of their own: however many bursts a level makes (a pool's effects
// play once as they are made at load), the game's own draws (a volley's spread) stay the same.
TEST(ParticleSystem, BurstsLeaveTheGamesRandomSequenceAsItWas) {
  auto gameDraws = [](int bursts) {
    FxScene s;
    s.ps->bursts = {{0.f, 20}};
    s.ps->shape = ParticleShape::Sphere;
    for (int i = 0; i < bursts; ++i) {
      s.effect->Activate(true);
      s.Frames(1, kDt);
      s.effect->Activate(false);
    }
    std::vector<float> out;
    for (int i = 0; i < 5; ++i) out.push_back(s.engine.random().Value());
    return out;
  };
  EXPECT_EQ(gameDraws(0), gameDraws(7));
}

TEST(ParticleSystem, ReactivatingRestartsAndStopKeepsLiveParticles) {
  FxScene s;
  s.ps->rateOverTime = 0.f;
  s.ps->bursts = {{0.f, 8}};
  s.ps->startLifetime = 1.f;
  s.effect->Activate(true);
  s.Frames(10, kDt);
  s.effect->Activate(false);
  s.effect->Activate(true);  // taken from the pool again: a fresh play
  EXPECT_EQ(s.ps->particleCount(), 8);
  EXPECT_FLOAT_EQ(s.ps->cycleTime(), 0.f);
  s.ps->Stop();
  EXPECT_EQ(s.ps->particleCount(), 8);
  s.ps->Clear();
  EXPECT_EQ(s.ps->particleCount(), 0);
}

TEST(ParticleSystem, AnEffectPlacedAfterItPlaysShowsItsOpeningBurstWhereItWasPut) {
  // A pooled effect: taken (which plays it) far away, then moved and turned onto the hit.
  FxScene s;
  s.ps->rateOverTime = 0.f;
  s.ps->bursts = {{0.f, 6}};
  s.ps->shape = ParticleShape::Cone;
  s.ps->shapeRadius = 0.f;
  s.ps->shapeAngle = 0.f;  // every particle straight along the object's +z
  s.ps->startSpeed = 1.f;
  s.effect->Activate(true);
  EXPECT_EQ(s.ps->particleCount(), 6) << "the opening burst still goes out on play";
  s.effect->transform().SetPosition({10.f, 2.f, 0.f});
  s.effect->transform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));  // +z -> +x
  s.Frames(1, kDt);
  for (const LiveParticle& p : s.ps->particles()) {
    EXPECT_NEAR(glm::distance(p.position, glm::vec3(10.f + kDt, 2.f, 0.f)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(p.velocity, glm::vec3(1.f, 0.f, 0.f)), 0.f, 1e-4f);
  }
  // Once out, particles stay in the world where they are: moving the object leaves them.
  s.effect->transform().SetPosition({-5.f, 0.f, 0.f});
  s.Frames(1, kDt);
  EXPECT_NEAR(s.ps->particles()[0].position.x, 10.f + 2 * kDt, 1e-4f);
}

TEST(Outline, SwitchesWithItsEnabledFlag) {
  testing::LiveScene s;
  auto* outline = s.scene->CreateObject("Gun")->Attach<Outline>();
  outline->Switch(false);
  EXPECT_FALSE(outline->isOn());
  outline->Switch(true);
  EXPECT_TRUE(outline->isOn());
  outline->object().Activate(false);
  EXPECT_FALSE(outline->isOn());
}

}  // namespace
}  // namespace gf::engine
