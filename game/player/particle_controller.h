#pragma once
// Makes a pooled effect return itself to the pool once it has played: each activation schedules
// the effect's own deactivation after its play time.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace gf::engine {
class ParticleSystem;
}

namespace gf::game {

// (start lifetime + duration) / simulation speed: from the start of emission until the last
// particle emitted at the end of the cycle dies. 0 when the speed is not above 0.
float ParticlePlayTime(float startLifetime, float duration, float simulationSpeed);

class ParticleController : public engine::Component {
  GF_COMPONENT(ParticleController)
 public:
  float playTime() const { return particleLifeTime; }

 protected:
  void OnActivate() override;
  void OnStart() override;
  void OnDeactivate() override;

 private:
  void MeasurePlayTime();
  void DisableParticle();

  engine::Ref<engine::ParticleSystem> particleEffect;
  float particleLifeTime = 0.f;  // seconds; measured once per copy
  bool playTimeMeasured = false;
};

}  // namespace gf::game
