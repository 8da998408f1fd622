#pragma once
// The game's on-screen interface: shows the start screen, the in-game enemy counter and the win
// and lose panels as the game state changes, wires the buttons (next level, restart, store,
// continue, haptics), slides the curtains of the store transition, sets the hit indicator's
// opacity, and runs the unlock-progress panel after a win and the on-screen test panel.
//
// One per level scene and in the store scene, on the root of the interface tree (the template
// templates/interface.json). Every reference below `gameCanvas` is found by child index when the
// component is created, so the tree must keep this child order:
//
//   0 full-screen overlays: 0 hit images (0 right, 1 left), 1 (spare), 2 curtains (0 top, 1 bottom)
//   1 screens:
//     0 in-game: 0 counter holder: 0 counter background: 0 counter text
//     1 start: 0 (prompt), 1 haptics button (0 on face, 1 off face), 2 level badge: 1 level text
//     2 level end: 0 win panel (1 text, 2 next button), 1 lose panel (1 text, 2 restart button)
//     3 store: 0 unlock panel (1 pictures: 0 locked, 1 unlocked; 2 percentage), 1 store button,
//              2 (spare), 3 continue button
//   2 test panel: 0 reload, 1 damage up, 2 damage down, 3 info: 0 damage text
//   3 test panel switch
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/flow/game_states.h"
#include "game/shared/gun_types.h"
#include "game/shared/hit_indicator_display.h"

namespace gf::engine {
class Button;
class Image;
class PlainText;
class Text;
class UiRect;
}  // namespace gf::engine

namespace gf::game {

class GunDamageTuning;

class UIManager : public engine::Component, public HitIndicatorDisplay {
  GF_COMPONENT(UIManager)
 public:
  static constexpr float kWinPanelDelay = 2.f;    // the win camera settles before the panel drops
  static constexpr float kLosePanelDelay = 0.5f;  // seconds
  static constexpr float kPanelDropSeconds = 1.f;
  static constexpr float kButtonPopSeconds = 0.5f;
  static constexpr float kCurtainSeconds = 1.f;
  static constexpr float kCurtainOpenY = 1300.f;  // anchored Y of the open top curtain (bottom: -)
  static constexpr float kCountUpDelay = 0.5f;    // unlock panel
  static constexpr float kCountUpSeconds = 1.f;
  static constexpr float kNextLevelWait = 0.5f;  // after a count-up below 100 %
  static constexpr float kUnlockPanelCloseWait = 0.3f;

  static engine::Ref<UIManager> instance;

  engine::Ref<engine::SceneObject> gameCanvas;  // root of the interface tree

  // Start of play, the counter and the level number.
  void SetLevelInfo();
  void HapticSwitch();
  void OpenCurtains();
  void CloseCurtains();
  void EnableHapticButton();
  void DisableHapticButton();
  void EnableContinueButton();
  // Unlock-progress panel, after the next-level press.
  void OpenUnlockGunUI();
  engine::Routine DisableUnlockItemParent();
  // Both hit images take the right image's red, green and blue with this alpha.
  void UpdateHitImageAlpha(float alphaValue) override;

  // Test panel.
  void Test_SetDelegates();
  void Test_OnOff();
  void Test_NextLevel();
  void Test_DamageUp();
  void Test_DamageDown();
  void Test_SetDamageInfo() {}  // the damage text keeps its authored words

  // Read-only views for the tests, the dump and the store scene.
  engine::SceneObject* startUI() const { return _startUI.get(); }
  engine::SceneObject* levelInfoUI() const { return _levelInfoUI.get(); }
  engine::SceneObject* winUI() const { return _winUI.get(); }
  engine::SceneObject* loseUI() const { return _loseUI.get(); }
  engine::SceneObject* storeUI() const { return _storeUI.get(); }
  engine::SceneObject* unlockItemParent() const { return _unlockItemParent.get(); }
  engine::SceneObject* testPanel() const { return testUI.get(); }
  engine::Button* nextLevelButton() const { return _nextLevelButton.get(); }
  engine::Button* restartButton() const { return _restartButton.get(); }
  engine::Button* storeButton() const { return _storeButton.get(); }
  engine::Button* continueButton() const { return _continueButton.get(); }
  engine::Button* hapticButton() const { return _hapticButton.get(); }
  engine::SceneObject* hapticOpenImage() const { return _hapticOpenImage.get(); }
  engine::SceneObject* hapticCloseImage() const { return _hapticCloseImage.get(); }
  engine::Text* enemyCounterText() const { return _enemyCounterText.get(); }
  engine::Text* levelNumberText() const { return _levelNumberText.get(); }
  engine::Text* unlockPercentageText() const { return _unlockPercentageText.get(); }
  engine::Image* gunImageUnLock() const { return _gunImageUnLock.get(); }
  engine::Image* gunImageLocked() const { return _gunImageLocked.get(); }
  engine::Image* hitRight() const { return hitImageRight.get(); }
  engine::Image* hitLeft() const { return hitImageLeft.get(); }
  engine::UiRect* topCurtain() const;
  engine::UiRect* bottomCurtain() const;
  engine::Button* testReloadButton() const { return nextLevelButtonTest.get(); }
  engine::Button* testDamageUpButton() const { return damageUpButton.get(); }
  engine::Button* testDamageDownButton() const { return damageDownButton.get(); }
  engine::Button* testSwitchButton() const { return onOffButton.get(); }
  // The unlock panel's count-up while it runs (the percentage on display).
  int32_t shownPercentage() const { return startPercentage; }

 protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnStart() override;

 private:
  void ReferenceSetter();
  void SetButtonListeners();
  void SetLevelNumberText();
  void UIActivator(GameStates currentGameState);

  void NextLevelPressed();
  void RestartPressed();
  void StorePressed();
  void ContinuePressed();

  void DisableAllUI();
  void EnableStartUI();
  void DisableStartUI();
  void EnableStoreUI();
  void DisableStoreUI();
  void EnableLevelInfoUI();
  void DisableLevelInfoUI();
  void EnableStoreButton();
  void DisableStoreButton();
  void EnableWinUI();
  void DisableWinUI();
  void EnableLoseUI();
  void DisableLoseUI();
  // Drops a panel to anchored Y 0, then pops its button in and makes it pressable.
  void DropPanelIn(engine::SceneObject& panel, engine::Button& button, float delay);

  void EnableUnlockItemParent();
  void ShowUnlockPercentage();
  void CountUpFinished();
  engine::Routine WaitAndLoadNextLevel();
  GunDamageTuning* Gun() const;

  engine::Ref<engine::SceneObject> _canvasParent;
  engine::Ref<engine::SceneObject> _levelInfoUI;
  engine::Ref<engine::SceneObject> _enemyCounterUI;
  engine::Ref<engine::SceneObject> _enemyCounterImage;
  engine::Ref<engine::Text> _enemyCounterText;
  engine::Ref<engine::SceneObject> _startUI;
  engine::Ref<engine::SceneObject> _levelEndUI;
  engine::Ref<engine::SceneObject> _winUI;
  engine::Ref<engine::Text> _winText;
  engine::Ref<engine::Button> _nextLevelButton;
  engine::Ref<engine::SceneObject> _loseUI;
  engine::Ref<engine::Text> _loseText;
  engine::Ref<engine::Button> _restartButton;
  engine::Ref<engine::SceneObject> _storeUI;
  engine::Ref<engine::Button> _storeButton;
  engine::Ref<engine::Button> _continueButton;
  engine::Ref<engine::SceneObject> _unlockItemParent;
  engine::Ref<engine::SceneObject> _gunToUnlockParent;
  engine::Ref<engine::Image> _gunImageLocked;
  engine::Ref<engine::Image> _gunImageUnLock;
  engine::Ref<engine::Text> _unlockPercentageText;
  engine::Ref<engine::SceneObject> _fullScreenParent;
  engine::Ref<engine::SceneObject> _hitSprites;
  engine::Ref<engine::Image> hitImageRight;
  engine::Ref<engine::Image> hitImageLeft;
  engine::Ref<engine::SceneObject> _curtainParent;
  engine::Ref<engine::SceneObject> _topCurtain;
  engine::Ref<engine::SceneObject> _bottomCurtain;
  engine::Ref<engine::Button> _hapticButton;
  engine::Ref<engine::SceneObject> _hapticOpenImage;
  engine::Ref<engine::SceneObject> _hapticCloseImage;
  engine::Ref<engine::Text> _levelNumberText;
  engine::Ref<engine::SceneObject> testUI;
  engine::Ref<engine::Button> nextLevelButtonTest;
  engine::Ref<engine::Button> damageUpButton;
  engine::Ref<engine::Button> damageDownButton;
  engine::Ref<engine::Button> onOffButton;
  engine::Ref<engine::PlainText> damageInfoText;
  // The scene's player gun, found at start; none in a scene without one (the store).
  engine::Ref<engine::Component> playerGun;

  // One run of the unlock panel, from the next-level press to the scene load.
  GunTypes gunToUnlock = GunTypes::None;
  int32_t startPercentage = 0;
};

}  // namespace gf::game
