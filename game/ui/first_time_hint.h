#pragma once
// The first level's hint for a new player: a hand that presses and drags left and right over a
// press ring, leaving a trail, above "HOLD AND DRAG TO AIM". It shows only while no level has been
// won yet (stored "LevelToLoad" is 0) and only until play starts: the first press ends it (as
// does leaving for the store).
//
// Object shape: its own canvas (drawn above the game's, never taking presses), with the hand, the
// ring, the trail and the label as the references below.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace gf::engine {
class Image;
class Text;
class UiRect;
}  // namespace gf::engine

namespace gf::game {

class FirstTimeHint : public engine::Component {
  GF_COMPONENT(FirstTimeHint)
 public:
  // The hand's rect has its pivot on the fingertip, so its anchored position is the touch point.
  engine::Ref<engine::UiRect> hand;
  engine::Ref<engine::UiRect> pressRing;
  engine::Ref<engine::UiRect> trail;  // a thin bar from the press point to the finger
  engine::Ref<engine::Text> label;
  float dragDistance = 260.f;  // pixels the finger travels each way from the press point
  float cycleSeconds = 2.8f;   // one press, drag right, drag left, back, release

  // Places every part for `phase` (0..1) of the gesture; the frame loop calls it each frame.
  void ShowGesture(float phase);
  float phase() const { return cycleTime / cycleSeconds; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  bool StillWanted() const;

  float cycleTime = 0.f;
  float pressY = 0.f;  // the hand's authored y: the press point
};

}  // namespace gf::game
