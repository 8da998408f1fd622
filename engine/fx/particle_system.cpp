/*
 * Emits, moves, ages and retires particles on the CPU, with OnFrame feeding frame time to
 * Simulate. Play resets the cycle and sends out the bursts at time 0; the first Simulate after it
 * shifts those to wherever the object now is. Each step then moves the living, removes the expired
 * and emits for the part of the cycle it covers. emitting_ says whether new particles may come,
 * while playing_ stays true until the last one has died, so Stop lets an effect run out.
 */
#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/engine.h"
#include "engine/core/live_components.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"

namespace gf::engine {

namespace {
constexpr float kGravity = 9.81f;

Color Mix(const Color& a, const Color& b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// A uniformly random unit vector.
glm::vec3 RandomDirection(Random& r) {
  // Equal steps in z cut equal areas from a sphere, so an even z and an even angle give an even
  // spread; the max keeps rounding from handing sqrt a negative number.
  float z = r.Range(-1.f, 1.f);
  float a = r.Range(0.f, 6.2831853f);
  float s = std::sqrt(std::max(0.f, 1.f - z * z));
  return {s * std::cos(a), s * std::sin(a), z};
}
}  // namespace

void ParticleBurst::Reflect(RecordBuilder<ParticleBurst>& t) {
  t.Field("time", &ParticleBurst::time);
  t.Field("count", &ParticleBurst::count, kNotNegative);
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("simulationSpeed", &ParticleSystem::simulationSpeed);
  t.Field("gravityModifier", &ParticleSystem::gravityModifier);
  t.Field("maxParticles", &ParticleSystem::maxParticles, kNotNegative);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("shape", &ParticleSystem::shape);
  t.Field("shapeRadius", &ParticleSystem::shapeRadius);
  t.Field("shapeAngle", &ParticleSystem::shapeAngle);
  t.Field("shapeBox", &ParticleSystem::shapeBox);
  t.Field("colorOverLifeStart", &ParticleSystem::colorOverLifeStart);
  t.Field("colorOverLifeEnd", &ParticleSystem::colorOverLifeEnd);
  t.Field("sizeOverLifeStart", &ParticleSystem::sizeOverLifeStart);
  t.Field("sizeOverLifeEnd", &ParticleSystem::sizeOverLifeEnd);
  t.Field("look", &ParticleSystem::look);
  t.Field("material", &ParticleSystem::material);
  t.Field("additive", &ParticleSystem::additive);
  t.Field("playOnActivate", &ParticleSystem::playOnActivate);
  t.Field("playing", &ParticleSystem::playing_, kHidden);
  t.Field("cycleTime", &ParticleSystem::cycleTime_, kHidden);
  t.Method("Play", &ParticleSystem::Play);
  t.Method("Stop", &ParticleSystem::Stop);
  t.Method("Clear", &ParticleSystem::Clear);
}

float ParticleSystem::PlayDuration() const {
  // A stopped clock gives 0 instead of a division by zero. With lifetime 1, duration 1 and
  // simulationSpeed 2 the play lasts 1 second.
  if (simulationSpeed <= 0.f) return 0.f;
  return (startLifetime + duration) / simulationSpeed;
}

void ParticleSystem::Play() {
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0.f;
  emitCarry_ = 0.f;
  openingUnplaced_ = true;
  // Particles already out sit below this index, so PlaceOpeningBurst leaves them alone.
  openingFirst_ = particles_.size();
  openingOrigin_ = transform().position();
  openingRotation_ = transform().rotation();
  // Room for what one cycle puts out at once, so a pooled effect that plays again and again
  // makes its list once rather than growing it step by step in play.
  std::size_t expected =
      static_cast<std::size_t>(std::ceil(std::max(rateOverTime, 0.f) * std::max(startLifetime, 0.f)) + 1.f);
  for (const ParticleBurst& b : bursts) expected += static_cast<std::size_t>(std::max(b.count, 0));
  particles_.reserve(std::min(expected, static_cast<std::size_t>(std::max(maxParticles, 0))));
  // Bursts at time 0 go out at once.
  for (const ParticleBurst& b : bursts)
    if (b.time <= 0.f) Emit(b.count);
}

void ParticleSystem::PlaceOpeningBurst() {
  openingUnplaced_ = false;
  const glm::vec3 origin = transform().position();
  // The turn made since Play: undo the old rotation, then apply the current one. Offsets from the
  // old origin and velocities both go through it, so the burst keeps its shape.
  const glm::quat turn = transform().rotation() * glm::inverse(openingRotation_);
  for (size_t i = openingFirst_; i < particles_.size(); ++i) {
    LiveParticle& p = particles_[i];
    p.position = origin + turn * (p.position - openingOrigin_);
    p.velocity = turn * p.velocity;
  }
}

void ParticleSystem::Stop() {
  emitting_ = false;
}

void ParticleSystem::Clear() {
  particles_.clear();
  openingUnplaced_ = false;
}

Color ParticleSystem::ColorAt(float age, float lifetime) const {
  float t = lifetime > 0.f ? Clamp01(age / lifetime) : 1.f;
  Color over = Mix(colorOverLifeStart, colorOverLifeEnd, t);
  return {startColor.r * over.r, startColor.g * over.g, startColor.b * over.b, startColor.a * over.a};
}

float ParticleSystem::SizeAt(float age, float lifetime) const {
  float t = lifetime > 0.f ? Clamp01(age / lifetime) : 1.f;
  return startSize * Lerp(sizeOverLifeStart, sizeOverLifeEnd, t);
}

void ParticleSystem::OnDeactivate() {
  LeaveLiveComponents(*this);
}

void ParticleSystem::OnCreate() {
  MakeLiveRoom(*this);
}

void ParticleSystem::OnActivate() {
  JoinLiveComponents(*this);
  if (playOnActivate) {
    Clear();
    Play();
  }
}

void ParticleSystem::OnFrame() {
  Simulate(engine().time().frameSeconds);
}

void ParticleSystem::Emit(int count) {
  Random& random = engine().effectsRandom();
  const Transform& t = transform();
  glm::vec3 origin = t.position();
  glm::quat rotation = t.rotation();
  // Particles beyond maxParticles are dropped, not postponed, and a count of 0 or less emits
  // nothing.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    glm::vec3 localPos{0.f}, localDir{0.f, 0.f, 1.f};
    switch (shape) {
      case ParticleShape::Sphere:
        localDir = RandomDirection(random);
        // The cube root evens out density by volume: a draw of 0.125 lands at half the radius,
        // which encloses an eighth of the ball.
        localPos = localDir * (shapeRadius * std::cbrt(random.Value()));
        break;
      case ParticleShape::Cone: {
        float spread = std::tan(std::clamp(shapeAngle, 0.f, 89.f) * kDegToRad);
        float a = random.Range(0.f, 6.2831853f);
        float r = std::sqrt(random.Value());
        glm::vec2 disc{std::cos(a) * r, std::sin(a) * r};
        localPos = glm::vec3(disc * shapeRadius, 0.f);
        localDir = glm::normalize(glm::vec3(disc * spread, 1.f));
        break;
      }
      case ParticleShape::Box:
        localPos = {random.Range(-0.5f, 0.5f) * shapeBox.x, random.Range(-0.5f, 0.5f) * shapeBox.y,
                    random.Range(-0.5f, 0.5f) * shapeBox.z};
        break;
    }
    particles_.push_back(
        {origin + rotation * localPos, rotation * localDir * startSpeed, 0.f, startLifetime});
  }
}

void ParticleSystem::Simulate(float dt) {
  if (!playing_) return;
  // Comes before the zero-step return and before any removal, because openingFirst_ is an index
  // into the list as Play left it.
  if (openingUnplaced_) PlaceOpeningBurst();
  float step = dt * simulationSpeed;
  if (step <= 0.f) return;

  // Age and move what is out; the dead leave.
  glm::vec3 gravity{0.f, -kGravity * gravityModifier, 0.f};
  for (LiveParticle& p : particles_) {
    p.age += step;
    p.velocity += gravity * step;
    p.position += p.velocity * step;
  }
  std::erase_if(particles_, [](const LiveParticle& p) { return p.age >= p.lifetime; });

  // Emission over the part of the cycle this step covers; a looping cycle wraps round.
  float remaining = step;
  while (emitting_ && remaining > 0.f) {
    float before = cycleTime_;
    // With duration 1, cycleTime_ 0.75 and a step of 0.5, a looping effect covers 0.25 up to the
    // end, wraps, and spends the other 0.25 in a second pass.
    float span = std::min(remaining, std::max(0.f, duration - cycleTime_));
    cycleTime_ += span;
    remaining -= span;
    emitCarry_ += span * rateOverTime;
    // Whole particles go out and the fraction waits: at 10 a second and steps of 0.016, 0.16
    // builds up each time, so the seventh step reaches 1.12, emits one and keeps 0.12.
    int byRate = static_cast<int>(emitCarry_);
    emitCarry_ -= byRate;
    int byBursts = 0;
    // The interval is open at its start and closed at its end, so a burst on a step boundary fires
    // once; time 0 is left to Play and the wrap below.
    for (const ParticleBurst& b : bursts)
      if (b.time > before && b.time <= cycleTime_) byBursts += b.count;
    Emit(byRate + byBursts);
    if (cycleTime_ < duration) break;
    // A looping cycle of no length would never use up remaining, so it ends here too.
    if (!looping || duration <= 0.f) {
      emitting_ = false;
      break;
    }
    cycleTime_ = 0.f;
    for (const ParticleBurst& b : bursts)
      if (b.time <= 0.f) Emit(b.count);
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace gf::engine
