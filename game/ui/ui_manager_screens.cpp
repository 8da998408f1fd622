// Which screens show for each game state, the panels that animate in, the curtains, the level
// number and enemy counter, the haptics switch and the hit indicator.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tweens.h"
#include "game/flow/enemy_manager.h"
#include "game/flow/flow_services.h"
#include "game/flow/haptic_manager.h"
#include "game/flow/level_progression.h"
#include "game/ui/ui_manager.h"

namespace gf::game {

namespace {

// Switches the interface between game states by activating and hiding parts of the tree, and
// animates the parts that arrive. UIActivator receives the state from the event subscriptions,
// clears the screens through DisableAllUI and then shows those of the new state. Win and lose
// panels go through DropPanelIn, which chains tweens and makes the button pressable at the end.
// The haptics faces follow a stored setting, while curtains, counter and hit images change only
// when their public methods are called.
bool Shown(const engine::SceneObject* o) {
  return o && o->IsActiveInTree();
}
// Show and hide test whether the object is shown in the hierarchy, then set its own flag.
void ShowIfHidden(engine::SceneObject* o) {
  // Visibility depends on the parents too: an object whose own flag is on but whose parent is
  // hidden counts as hidden here.
  if (o && !o->IsActiveInTree()) o->Activate(true);
}
void HideIfShown(engine::SceneObject* o) {
  // Under a hidden parent this does nothing and leaves the object's own flag on, so the object
  // comes back together with its parent.
  if (o && o->IsActiveInTree()) o->Activate(false);
}
engine::SceneObject* ObjectOf(engine::Component* c) {
  return c ? &c->object() : nullptr;
}

}  // namespace

void UIManager::UIActivator(GameStates currentGameState) {
  // Clearing first lets each case list just what it shows. None and Store therefore end with the
  // screens hidden.
  DisableAllUI();
  switch (currentGameState) {
    case GameStates::Begin:
      SetLevelNumberText();
      EnableStartUI();
      EnableStoreUI();
      EnableStoreButton();
      EnableHapticButton();
      break;
    case GameStates::InGame:
      // DisableAllUI does not touch the haptics button, so it has to be hidden here when play
      // begins.
      DisableHapticButton();
      DisableStoreButton();
      EnableLevelInfoUI();
      break;
    case GameStates::Win:
      EnableWinUI();
      break;
    case GameStates::Lose:
      EnableLoseUI();
      break;
    case GameStates::None:
    case GameStates::Store:
      break;
  }
}

void UIManager::SetLevelInfo() {
  // The store scene has no enemies to count.
  EnemyManager* enemies = EnemyManager::instance.get();
  if (!enemies || !_enemyCounterText) return;
  // Killed first, then the total: 3 of 12 enemies reads "3/12".
  _enemyCounterText->SetText(std::to_string(enemies->killedEnemy) + "/" +
                             std::to_string(enemies->totalEnemy));
}

void UIManager::SetLevelNumberText() {
  if (_levelNumberText)
    _levelNumberText->SetText("LEVEL " + std::to_string(LevelNumber(ReadLevelToLoad(engine()))));
}

// Leaves the haptics button, the continue button and the unlock panel as they are.
void UIManager::DisableAllUI() {
  DisableLevelInfoUI();
  DisableStartUI();
  DisableWinUI();
  DisableLoseUI();
  DisableStoreUI();
  DisableStoreButton();
}

void UIManager::EnableStartUI() {
  ShowIfHidden(_startUI.get());
}
void UIManager::DisableStartUI() {
  HideIfShown(_startUI.get());
}
void UIManager::EnableStoreUI() {
  ShowIfHidden(_storeUI.get());
}
void UIManager::DisableStoreUI() {
  HideIfShown(_storeUI.get());
}
void UIManager::EnableLevelInfoUI() {
  ShowIfHidden(_levelInfoUI.get());
}
void UIManager::DisableLevelInfoUI() {
  HideIfShown(_levelInfoUI.get());
}
void UIManager::EnableStoreButton() {
  ShowIfHidden(ObjectOf(_storeButton.get()));
}
void UIManager::DisableStoreButton() {
  // Sets the flag without testing visibility. DisableAllUI has already hidden the store screen,
  // the button's parent, so HideIfShown would skip the button and it would reappear when
  // NextLevelPressed shows the store screen again.
  if (engine::SceneObject* o = ObjectOf(_storeButton.get())) o->Activate(false);
}
void UIManager::DisableWinUI() {
  HideIfShown(_winUI.get());
}
void UIManager::DisableLoseUI() {
  HideIfShown(_loseUI.get());
}
void UIManager::EnableUnlockItemParent() {
  ShowIfHidden(_unlockItemParent.get());
}

void UIManager::EnableHapticButton() {
  if (engine::SceneObject* button = ObjectOf(_hapticButton.get())) button->Activate(true);
  // A setting that was never written reads as 1, so haptics start switched on.
  const bool on = ReadSetting(engine(), kHapticOnKey, 1) == 1;
  // Only the face for the stored switch is shown; the other keeps whatever it was.
  if (engine::SceneObject* face = on ? _hapticOpenImage.get() : _hapticCloseImage.get()) face->Activate(true);
}

void UIManager::DisableHapticButton() {
  if (engine::SceneObject* button = ObjectOf(_hapticButton.get())) button->Activate(false);
  // Both faces go off, so that EnableHapticButton, which turns on just one, does not end up
  // showing two.
  if (_hapticOpenImage) _hapticOpenImage->Activate(false);
  if (_hapticCloseImage) _hapticCloseImage->Activate(false);
}

void UIManager::HapticSwitch() {
  if (ReadSetting(engine(), kHapticOnKey, 1) == 1) {
    // Stores the new value before swapping the faces, so the setting and the picture agree when
    // the method returns.
    WriteSetting(engine(), kHapticOnKey, 0);
    if (_hapticOpenImage) _hapticOpenImage->Activate(false);
    if (_hapticCloseImage) _hapticCloseImage->Activate(true);
    return;
  }
  WriteSetting(engine(), kHapticOnKey, 1);
  if (_hapticOpenImage) _hapticOpenImage->Activate(true);
  if (_hapticCloseImage) _hapticCloseImage->Activate(false);
  // Felt, because the switch is already on when it plays.
  HapticManager::SuccessVibration(engine());
}

// Panels drop in only on going from hidden to shown: a second win or loss starts nothing.
void UIManager::EnableWinUI() {
  // The visibility test must come before Activate, which would make it true. Without a next button
  // the panel is not shown at all, since nobody could leave it.
  if (!_winUI || Shown(_winUI.get()) || !_nextLevelButton) return;
  _winUI->Activate(true);
  DropPanelIn(*_winUI, *_nextLevelButton, kWinPanelDelay);
}

void UIManager::EnableLoseUI() {
  if (!_loseUI || Shown(_loseUI.get()) || !_restartButton) return;
  _loseUI->Activate(true);
  DropPanelIn(*_loseUI, *_restartButton, kLosePanelDelay);
}

// Works in two chained steps after the delay: one second of drop, then half a second of button
// pop. With the win delay of 2 the panel lands at 3 seconds and the button is pressable at 3.5;
// with the lose delay of 0.5 these are 1.5 and 2. A panel without a UiRect gets neither step, and
// its button keeps its state.
void UIManager::DropPanelIn(engine::SceneObject& panel, engine::Button& button, float delay) {
  engine::UiRect* rect = panel.Find<engine::UiRect>();
  if (!rect) return;
  engine::TweenSystem& tweens = engine::TweenSystem::Of(engine());
  // The callbacks run seconds later, when the button may be gone, so they hold a Ref and test it
  // instead of keeping the plain reference.
  engine::Ref<engine::Button> pressable = &button;
  engine::TweenAnchoredY(tweens, *rect, 0.f, kPanelDropSeconds)
      .Delay(delay)
      .Easing(engine::Ease::OutBounce)
      .WhenDone([&tweens, pressable] {
        engine::Button* b = pressable.get();
        if (!b) return;
        tweens.ScaleTo(b->transform(), 1.f, kButtonPopSeconds)
            .Easing(engine::Ease::OutBounce)
            .WhenDone([pressable] {
              if (engine::Button* done = pressable.get()) done->SetInteractable(true);
            });
      });
}

void UIManager::EnableContinueButton() {
  engine::SceneObject* button = ObjectOf(_continueButton.get());
  // A button already on screen is left alone, so repeated calls do not restart the pop.
  if (!button || Shown(button)) return;
  button->Activate(true);
  // Pops in; whether it is pressable stays as authored.
  engine::TweenSystem::Of(engine())
      .ScaleTo(button->transform(), 1.f, kButtonPopSeconds)
      .Easing(engine::Ease::OutBounce);
}

// Looks the rect up on each call and gives null when the curtain node or its UiRect is missing;
// the curtain methods then skip that half.
engine::UiRect* UIManager::topCurtain() const {
  return _topCurtain ? _topCurtain->Find<engine::UiRect>() : nullptr;
}
engine::UiRect* UIManager::bottomCurtain() const {
  return _bottomCurtain ? _bottomCurtain->Find<engine::UiRect>() : nullptr;
}

// Both curtains start together, with the default easing.
void UIManager::OpenCurtains() {
  engine::TweenSystem& tweens = engine::TweenSystem::Of(engine());
  // The halves part in opposite directions, the top to 1300 and the bottom to -1300.
  if (engine::UiRect* top = topCurtain())
    engine::TweenAnchoredY(tweens, *top, kCurtainOpenY, kCurtainSeconds);
  if (engine::UiRect* bottom = bottomCurtain())
    engine::TweenAnchoredY(tweens, *bottom, -kCurtainOpenY, kCurtainSeconds);
}

void UIManager::CloseCurtains() {
  engine::TweenSystem& tweens = engine::TweenSystem::Of(engine());
  // Zero is the closed position for both halves, and the equal duration makes them arrive
  // together.
  if (engine::UiRect* top = topCurtain()) engine::TweenAnchoredY(tweens, *top, 0.f, kCurtainSeconds);
  if (engine::UiRect* bottom = bottomCurtain()) engine::TweenAnchoredY(tweens, *bottom, 0.f, kCurtainSeconds);
}

void UIManager::UpdateHitImageAlpha(float alphaValue) {
  // The right image supplies the colour for both, so without it the left one is not changed
  // either.
  if (!hitImageRight) return;
  engine::Color c = hitImageRight->GetColor();
  c.a = alphaValue;
  hitImageRight->SetColor(c);
  if (hitImageLeft) hitImageLeft->SetColor(c);
}

}  // namespace gf::game
