#pragma once
// How a building's pieces come to rest once released (docs/decisions/debris-rest.md): a piece
// still for a moment settles in place on its own, instead of waiting for a whole pile to stop
// jittering, and damping takes the spin out of tumbling chunks. A piece thrown up spends about
// 0.16 s below 0.8 units/s at the top of its flight, less than the 0.25 s it must stay that slow,
// so nothing settles in mid air; a freed 300-piece wall is asleep within 3 s
// (bench/buildings/README.md).
//
// Not yet given to the levels' pieces: with it, settled debris shields a guard of level 1 for good
// in the enemies' scripted level run (tests/enemies/level_run_test.cpp), which wins without it.
// Whether bullets meet settled pieces as they meet released ones is the open question.
#include "engine/physics/rigid_body.h"

namespace gf::game {

inline constexpr engine::SleepDef kDebrisSleep{
    .speed = 0.8f, .spinDeg = 90.f, .after = 0.25f, .settle = true};
inline constexpr float kDebrisLinearDamping = 0.05f;
inline constexpr float kDebrisAngularDamping = 0.3f;

// Gives a piece's body the debris settings; they matter from its release on (a held piece is
// fixed anyway).
inline void SettleLikeDebris(engine::RigidBody& body) {
  body.SetSleep(kDebrisSleep);
  body.SetDamping(kDebrisLinearDamping, kDebrisAngularDamping);
}

}  // namespace gf::game
