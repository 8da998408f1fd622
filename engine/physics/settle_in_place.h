#pragma once
// Settling debris that rocks in place (internal to the physics world).
//
// Bullet counts a body as still only while its speed and its spin both stay under the sleep
// thresholds. A chunk that lands on an uneven face rocks: its spin swings through zero at each
// turn and peaks above the threshold half way, so the clock starts again twice a swing and the
// chunk may rock on for seconds while going nowhere (Bullet's contacts even feed a rolling hull's
// rock). The watch here goes by where the body is instead of how fast it moves at one instant: a
// body whose centre of mass stays within a small distance, and whose orientation within a small
// turn, of where they were for a short window has come to rest in place, whatever its spin peaks
// at inside that window.
//
// Why this cannot stop a body in the air: under gravity alone a centre of mass travels at least
// g·T²/8 over any window of T seconds (the least a parabola can, its top in the middle): 11 cm in
// 0.3 s. A body that stays within 3 cm for that long is being held up by something. A body sliding
// or tumbling goes beyond the bounds and starts the window again.
//
// What it can stop early: a slow, wide rock (a rounded piece swinging ±45° once a second) pauses
// at the end of its swing, long enough to look still for the window there, and is stopped tilted
// at its turning point. The game's pieces are flat-faced chunks, whose rocks are small and quick.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "engine/physics/body_def.h"

namespace gf::engine {

struct InPlaceWatch {
  btVector3 centre{0, 0, 0};  // where the window started
  btQuaternion turn = btQuaternion::getIdentity();
  float seconds = 0.f;    // how long the body has stayed within the bounds
  uint64_t lastStep = 0;  // the world step that last looked (0: never)

  // Called once a step for an awake settling body with its frame after the step. A body that was
  // not looked at in the step before (asleep, settled, switched off, or new) starts a new window.
  // True once it has stayed in place for the window's length.
  bool StaysInPlace(const btTransform& frame, uint64_t step, float dt, const SleepDef& sleep);
};

}  // namespace gf::engine
