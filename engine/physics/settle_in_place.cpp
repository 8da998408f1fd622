#include "engine/physics/settle_in_place.h"

#include <cmath>

namespace gf::engine {

bool InPlaceWatch::StaysInPlace(const btTransform& frame, uint64_t step, float dt, const SleepDef& sleep) {
  const bool watchedLastStep = lastStep != 0 && lastStep + 1 == step;
  lastStep = step;
  if (!(sleep.inPlaceAfter > 0.f)) return false;
  const btVector3 now = frame.getOrigin();
  const btQuaternion turnNow = frame.getRotation();
  // The angle between two orientations is 2·acos(|q0·q1|): within the bound while |q0·q1| stays
  // above cos(bound / 2). Both signs of a quaternion are one orientation, hence the absolute value.
  const float cosHalfBound = std::cos(0.5f * sleep.inPlaceTurnDeg * 0.017453292f);
  const bool within = watchedLastStep &&
                      (now - centre).length2() <= sleep.inPlaceDistance * sleep.inPlaceDistance &&
                      std::fabs(turn.dot(turnNow)) >= cosHalfBound;
  if (!within) {
    centre = now;
    turn = turnNow;
    seconds = 0.f;
    return false;
  }
  seconds += dt;
  // Steps of dt summed in float fall a hair short of the window: allow a tenth of a step.
  return seconds >= sleep.inPlaceAfter - 0.1f * dt;
}

}  // namespace gf::engine
