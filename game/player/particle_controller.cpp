#include "game/player/particle_controller.h"

#include "engine/core/scene_object.h"
#include "engine/fx/particle_system.h"

namespace gf::game {

float ParticlePlayTime(float startLifetime, float duration, float simulationSpeed) {
  if (!(simulationSpeed > 0.f)) return 0.f;
  return (startLifetime + duration) / simulationSpeed;
}

void ParticleController::Reflect(engine::TypeBuilder<ParticleController>& t) {
  t.Field("particleEffect", &ParticleController::particleEffect, engine::kHidden);
  t.Field("particleLifeTime", &ParticleController::particleLifeTime, engine::kHidden);
  t.Method("DisableParticle", &ParticleController::DisableParticle);
}

void ParticleController::MeasurePlayTime() {
  if (playTimeMeasured) return;
  playTimeMeasured = true;
  particleEffect = object().Find<engine::ParticleSystem>();
  if (engine::ParticleSystem* p = particleEffect.get())
    particleLifeTime = ParticlePlayTime(p->startLifetime, p->duration, p->simulationSpeed);
}

// The enable step runs before the first start step, so the play time is measured here first:
// otherwise the first showing of every pooled copy would end at once.
void ParticleController::OnActivate() {
  MeasurePlayTime();
  CallAfter("DisableParticle", particleLifeTime);
}

void ParticleController::OnStart() {
  MeasurePlayTime();
}

void ParticleController::OnDeactivate() {
  CancelCalls();
}

void ParticleController::DisableParticle() {
  object().Activate(false);
}

}  // namespace gf::game
