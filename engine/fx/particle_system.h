#pragma once
// A CPU particle effect: sparks of an impact, debris of a shattered piece, the burst of an unlock.
//
// One play is an emission cycle of `duration` seconds (repeating when `looping`), emitting
// `rateOverTime` particles a second plus the bursts at their times; each particle lives
// `startLifetime` seconds. Time runs at the scaled frame time times `simulationSpeed`, so a
// non-looping play lasts (startLifetime + duration) / simulationSpeed seconds. Particles live in
// world space: moving the object moves where new ones are born, not the ones already out.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/asset_ref.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/enum_range.h"
#include "engine/render/render_assets.h"

namespace gf::engine {

enum class ParticleShape : int32_t { Sphere, Cone, Box };
GF_ENUM_RANGE(ParticleShape, Sphere, Box)
enum class ParticleLook : int32_t { Billboard, Cube };
GF_ENUM_RANGE(ParticleLook, Billboard, Cube)

struct ParticleBurst {
  GF_RECORD(ParticleBurst)
  float time = 0.f;  // seconds into the cycle
  int32_t count = 10;
};

struct LiveParticle {
  glm::vec3 position{0.f};
  glm::vec3 velocity{0.f};
  float age = 0.f;  // seconds of simulation time
  float lifetime = 1.f;
};

class ParticleSystem : public Component {
  GF_COMPONENT(ParticleSystem)
 public:
  float duration = 1.f;
  bool looping = false;
  float startLifetime = 1.f;
  float startSpeed = 5.f;
  float startSize = 0.3f;  // world units across
  Color startColor;
  float simulationSpeed = 1.f;
  float gravityModifier = 0.f;  // 1: the world's gravity (9.81 down)
  int32_t maxParticles = 1000;
  float rateOverTime = 10.f;  // particles per second of simulation time
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Sphere;
  float shapeRadius = 0.5f;                     // sphere and cone base
  float shapeAngle = 25.f;                      // cone half-angle, degrees, around the object's +z
  glm::vec3 shapeBox{1.f};                      // box size; particles leave along +z
  Color colorOverLifeStart;                     // multiplies startColor at birth ...
  Color colorOverLifeEnd;                       // ... and at death, blended by age
  float sizeOverLifeStart = 1.f;                // multiplies startSize at birth ...
  float sizeOverLifeEnd = 1.f;                  // ... and at death
  ParticleLook look = ParticleLook::Billboard;  // soft camera-facing discs, or small lit cubes
  // The renderer material: its colour tints every particle; cubes are shaded with it (the glass
  // burst takes the glass material). Empty: plain white, unlit discs and lit cubes.
  AssetRef<MaterialAsset> material;
  bool additive = false;  // glows add light; smoke and debris blend
  bool playOnActivate = true;

  // Restarts the cycle (keeps particles already out). The bursts at time 0 go out at once, and
  // are carried along if the object is moved or turned before the effect's first step: a pooled
  // effect is taken (which plays it) and then put in place, and its sparks belong there.
  void Play();
  void Stop();   // stops emitting; live particles play out
  void Clear();  // removes live particles
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<LiveParticle>& particles() const { return particles_; }
  float cycleTime() const { return cycleTime_; }

  // Seconds of scaled time one non-looping play lasts.
  float PlayDuration() const;

  // Colour and size of a particle of `age` out of `lifetime` seconds.
  Color ColorAt(float age, float lifetime) const;
  float SizeAt(float age, float lifetime) const;

  // Advances the effect by `dt` seconds of scaled time (the update calls it).
  void Simulate(float dt);

 protected:
  void OnCreate() override;
  void OnActivate() override;  // live ones are listed (LiveComponents<ParticleSystem>)
  void OnDeactivate() override;
  void OnFrame() override;

 private:
  void Emit(int count);
  void PlaceOpeningBurst();

  std::vector<LiveParticle> particles_;
  float cycleTime_ = 0.f;
  float emitCarry_ = 0.f;  // fraction of a particle owed by the rate
  bool playing_ = false;
  bool emitting_ = false;
  // The opening burst of the latest Play, until the first step places it where the object is.
  bool openingUnplaced_ = false;
  size_t openingFirst_ = 0;
  glm::vec3 openingOrigin_{0.f};
  glm::quat openingRotation_{1.f, 0.f, 0.f, 0.f};
};

}  // namespace gf::engine
