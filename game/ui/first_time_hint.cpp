/*
 * Plays a looping press-and-drag gesture until play starts. Each frame advances a wrapped clock,
 * turns it into a phase from 0 to 1, and ShowGesture derives every position, scale and opacity
 * from that phase alone. No part carries state from one frame to the next, so any phase can be
 * shown directly. Missing parts are skipped one by one.
 */
#include "game/ui/first_time_hint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/constant_container.h"
#include "game/flow/flow_services.h"
#include "game/flow/game_manager.h"

namespace gf::game {

namespace {

// Eases in and out: 0.25 gives 0.156, 0.5 gives 0.5, and both ends are flat, so neighbouring
// phases join without a jerk.
float Smooth(float t) {
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

// 0..1 of the way from a to b within the phase window [a, b].
float Within(float phase, float a, float b) {
  return std::clamp((phase - a) / (b - a), 0.f, 1.f);
}

void SetAlpha(engine::UiRect* rect, float alpha) {
  if (!rect) return;
  if (auto* image = rect->object().Find<engine::Image>()) image->SetAlpha(alpha);
}

void SetScale(engine::UiRect* rect, float scale) {
  if (rect) rect->object().transform().SetLocalScale({scale, scale, 1.f});
}

}  // namespace

void FirstTimeHint::Reflect(engine::TypeBuilder<FirstTimeHint>& t) {
  t.Field("hand", &FirstTimeHint::hand);
  t.Field("pressRing", &FirstTimeHint::pressRing);
  t.Field("trail", &FirstTimeHint::trail);
  t.Field("label", &FirstTimeHint::label);
  t.Field("dragDistance", &FirstTimeHint::dragDistance);
  t.Field("cycleSeconds", &FirstTimeHint::cycleSeconds);
  t.Field("cycleTime", &FirstTimeHint::cycleTime, engine::kHidden);
}

void FirstTimeHint::OnCreate() {
  if (engine::Text* text = label.get()) text->SetText(ConstantContainer::Texts::FIRST_TIME_HINT);
  // Must be read before ShowGesture below, which moves the hand to pressY.
  if (engine::UiRect* h = hand.get()) pressY = h->anchoredY();
  // The floor keeps the fmod in OnFrame and the division in phase() away from zero.
  cycleSeconds = std::max(cycleSeconds, 0.5f);
  ShowGesture(0.f);
}

void FirstTimeHint::OnStart() {
  // A player who has won a level knows the gesture (level scenes come round again in the cycle).
  if (ReadSetting(engine(), "LevelToLoad", 0) != 0) object().Activate(false);
}

// A scene without a GameManager keeps the hint running.
bool FirstTimeHint::StillWanted() const {
  const GameManager* game = GameManager::instance.get();
  return !game || game->currentGameState == GameStates::None || game->currentGameState == GameStates::Begin;
}

void FirstTimeHint::OnFrame() {
  if (!StillWanted()) {
    object().Activate(false);
    return;
  }
  cycleTime = std::fmod(cycleTime + engine().time().frameSeconds, cycleSeconds);
  ShowGesture(phase());
}

void FirstTimeHint::ShowGesture(float p) {
  // press 0-0.12, right 0.12-0.40, left 0.40-0.74, back 0.74-0.86, release 0.86-1.
  const float right = Smooth(Within(p, 0.12f, 0.40f));
  const float left = Smooth(Within(p, 0.40f, 0.74f));
  const float back = Smooth(Within(p, 0.74f, 0.86f));
  // At 260 pixels: phase 0.40 gives 260, 0.74 gives 260 * (1 - 2) = -260, and 0.86 gives 0 again.
  // Left counts twice because it crosses both sides.
  const float x = dragDistance * (right - 2.f * left + back);
  const float pressIn = Smooth(Within(p, 0.f, 0.12f));
  const float release = Smooth(Within(p, 0.86f, 1.f));
  const float held = pressIn * (1.f - release);

  if (engine::UiRect* h = hand.get()) {
    h->SetAnchoredPosition({x, pressY});
    SetScale(h, 1.15f - 0.15f * pressIn + 0.12f * release);
    // Doubling pressIn makes the hand opaque halfway through the press, at phase 0.06.
    SetAlpha(h, std::min(1.f, pressIn * 2.f) * (1.f - release));
  }
  if (engine::UiRect* ring = pressRing.get()) {
    ring->SetAnchoredPosition({0.f, pressY});
    SetScale(ring, 0.6f + 0.4f * pressIn);
    SetAlpha(ring, 0.85f * held);
  }
  if (engine::UiRect* bar = trail.get()) {
    // From the press point to the finger, whichever side it is on.
    bar->SetAnchoredPosition({x / 2.f, pressY});
    // The width cannot be negative, so the side is carried by the x / 2 centre above.
    bar->SetSize({std::fabs(x), bar->size.y});
    SetAlpha(bar, 0.45f * held);
  }
}

}  // namespace gf::game
