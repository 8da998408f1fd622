// The interface manager's life: the tree's references, the subscriptions and the buttons.
#include "game/ui/ui_manager.h"

#include <initializer_list>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/singleton.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/event_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/haptic_manager.h"
#include "game/flow/scene_system.h"
#include "game/shared/gun_damage_tuning.h"

namespace gf::game {

// Turns the authored interface tree into live references and attaches the game events and button
// presses that drive it. OnCreate claims the shared instance and resolves the references by child
// index, OnActivate and OnDeactivate add and remove the game-state subscriptions, and OnStart
// wires the listeners, which needs the references in place. A press calls SceneSystem for level
// and scene changes and the hide and show methods for the screens. A reference can be empty when
// the tree lacks a node, so the listeners and handlers test before use.
engine::Ref<UIManager> UIManager::instance;

void UIManager::Reflect(engine::TypeBuilder<UIManager>& t) {
  t.Field("gameCanvas", &UIManager::gameCanvas);
  // Hidden because OnStart finds the gun in the running scene, unlike gameCanvas, which has to be
  // set beforehand: ReferenceSetter starts from it.
  t.Field("playerGun", &UIManager::playerGun, engine::kHidden);
  t.Method("SetLevelInfo", &UIManager::SetLevelInfo);
  t.Method("HapticSwitch", &UIManager::HapticSwitch);
  t.Method("OpenCurtains", &UIManager::OpenCurtains);
  t.Method("CloseCurtains", &UIManager::CloseCurtains);
  t.Method("EnableContinueButton", &UIManager::EnableContinueButton);
  t.Method("OpenUnlockGunUI", &UIManager::OpenUnlockGunUI);
  t.Method("Test_OnOff", &UIManager::Test_OnOff);
  t.Method("Test_NextLevel", &UIManager::Test_NextLevel);
  t.Method("Test_DamageUp", &UIManager::Test_DamageUp);
  t.Method("Test_DamageDown", &UIManager::Test_DamageDown);
  t.Method("Test_SetDamageInfo", &UIManager::Test_SetDamageInfo);
}

void UIManager::OnCreate() {
  engine::ClaimInstance(instance, this);
  // Resolved at creation, since a state event or OnStart may need the screens and buttons
  // afterwards.
  ReferenceSetter();
}

void UIManager::OnActivate() {
  // One handler serves four events: UIActivator receives the new state as its argument and picks
  // the screens from that.
  const auto h = GameStateHandler::Of(this, &UIManager::UIActivator);
  EventManager::OnStart.Subscribe(h);
  EventManager::OnBegin.Subscribe(h);
  EventManager::OnWin.Subscribe(h);
  EventManager::OnLose.Subscribe(h);
}

void UIManager::OnDeactivate() {
  // Built from the same object and method as in OnActivate, so it stands for the same
  // subscription. The four events here must match the four there, or an inactive manager would
  // still be called.
  const auto h = GameStateHandler::Of(this, &UIManager::UIActivator);
  EventManager::OnStart.Unsubscribe(h);
  EventManager::OnBegin.Unsubscribe(h);
  EventManager::OnWin.Unsubscribe(h);
  EventManager::OnLose.Unsubscribe(h);
}

void UIManager::OnStart() {
  SetButtonListeners();
  SetLevelInfo();
  // The search is by GunDamageTuning but the field holds a Component, so the cast goes across the
  // class hierarchy. With no gun found it yields null, and the damage buttons do nothing.
  playerGun = dynamic_cast<engine::Component*>(scene().FindComponent<GunDamageTuning>());
  Test_SetDelegates();
}

namespace {

// The object at a path of child indices below `root`. A tree authored short of a child is named
// in one log line and leaves the reference empty; the operations that need it then do nothing.
engine::SceneObject* ChildAt(engine::SceneObject* root, std::initializer_list<size_t> path,
                             engine::Log& log) {
  engine::SceneObject* at = root;
  std::string walked;
  for (size_t index : path) {
    // Collects the path as far as it was followed, for the log line. For path 1, 2, 0, 1 in a tree
    // where child 1 has no child 2, the message ends in "1/2".
    walked += (walked.empty() ? "" : "/") + std::to_string(index);
    engine::Transform* child = at ? at->transform().Child(index) : nullptr;
    if (!child) {
      // With a null root there is no name to print, so the result is just null.
      if (root) log.Write("ui: the interface tree '" + root->name() + "' has no child " + walked);
      return nullptr;
    }
    at = &child->object();
  }
  return at;
}

// Adds a component lookup to ChildAt. A missing node is logged there and a node without the
// component here, so one fault gives one line.
template <class T>
T* ComponentAt(engine::SceneObject* root, std::initializer_list<size_t> path, engine::Log& log) {
  engine::SceneObject* at = ChildAt(root, path, log);
  if (!at) return nullptr;
  T* found = at->Find<T>();
  if (!found) log.Write("ui: '" + at->name() + "' in the interface tree has no " + T::kTypeName);
  return found;
}

}  // namespace

void UIManager::ReferenceSetter() {
  engine::Log& log = engine().log();
  engine::SceneObject* root = gameCanvas.get();
  if (!root) {
    log.Write("ui: UIManager on '" + object().name() + "' has no gameCanvas; the screens stay as authored");
    return;
  }
  auto node = [&](std::initializer_list<size_t> p) { return ChildAt(root, p, log); };
  auto image = [&](std::initializer_list<size_t> p) { return ComponentAt<engine::Image>(root, p, log); };
  auto text = [&](std::initializer_list<size_t> p) { return ComponentAt<engine::Text>(root, p, log); };
  auto button = [&](std::initializer_list<size_t> p) { return ComponentAt<engine::Button>(root, p, log); };

  // Each path is read from gameCanvas downwards and must agree with the child order in the header.
  // For example, 1, 2, 0, 2 goes to the screens, the level end, the win panel and its third child,
  // the next button.
  _fullScreenParent = node({0});
  _hitSprites = node({0, 0});
  hitImageRight = image({0, 0, 0});
  hitImageLeft = image({0, 0, 1});
  _curtainParent = node({0, 2});
  _topCurtain = node({0, 2, 0});
  _bottomCurtain = node({0, 2, 1});

  _canvasParent = node({1});
  _levelInfoUI = node({1, 0});
  _enemyCounterUI = node({1, 0, 0});
  _enemyCounterImage = node({1, 0, 0, 0});
  _enemyCounterText = text({1, 0, 0, 0, 0});
  _startUI = node({1, 1});
  _hapticButton = button({1, 1, 1});
  _hapticOpenImage = node({1, 1, 1, 0});
  _hapticCloseImage = node({1, 1, 1, 1});
  _levelNumberText = text({1, 1, 2, 1});
  _levelEndUI = node({1, 2});
  _winUI = node({1, 2, 0});
  _winText = text({1, 2, 0, 1});
  _nextLevelButton = button({1, 2, 0, 2});
  _loseUI = node({1, 2, 1});
  _loseText = text({1, 2, 1, 1});
  _restartButton = button({1, 2, 1, 2});
  _storeUI = node({1, 3});
  _unlockItemParent = node({1, 3, 0});
  _gunToUnlockParent = node({1, 3, 0, 1});
  _gunImageLocked = image({1, 3, 0, 1, 0});
  _gunImageUnLock = image({1, 3, 0, 1, 1});
  _unlockPercentageText = text({1, 3, 0, 2});
  _storeButton = button({1, 3, 1});
  _continueButton = button({1, 3, 3});

  testUI = node({2});
  nextLevelButtonTest = button({2, 0});
  damageUpButton = button({2, 1});
  damageDownButton = button({2, 2});
  // This label is a PlainText and not a Text, so the text helper above would not find it.
  damageInfoText = ComponentAt<engine::PlainText>(root, {2, 3, 0}, log);
  // A sibling of the test panel and not its child, so the switch stays reachable while the panel
  // is hidden.
  onOffButton = button({3});
}

void UIManager::SetButtonListeners() {
  if (_nextLevelButton) _nextLevelButton->AddClickListener([this] { NextLevelPressed(); });
  if (_restartButton) _restartButton->AddClickListener([this] { RestartPressed(); });
  if (_storeButton) _storeButton->AddClickListener([this] { StorePressed(); });
  if (_continueButton) _continueButton->AddClickListener([this] { ContinuePressed(); });
  if (_hapticButton) _hapticButton->AddClickListener([this] { HapticSwitch(); });
}

void UIManager::NextLevelPressed() {
  // Advances the level before the panel opens, because OpenUnlockGunUI loads the next level at
  // once when no gun is left to unlock.
  if (SceneSystem* scenes = SceneSystem::instance.get()) scenes->SetNextLevel();
  HapticManager::SoftVibration(engine());
  DisableAllUI();
  // The unlock panel is a child of the store screen that DisableAllUI has just hidden, so the
  // parent must be shown again. The store button stays hidden.
  EnableStoreUI();
  OpenUnlockGunUI();
}

void UIManager::RestartPressed() {
  HapticManager::SoftVibration(engine());
  if (SceneSystem* scenes = SceneSystem::instance.get()) scenes->RestartGame();
}

void UIManager::StorePressed() {
  HapticManager::SoftVibration(engine());
  DisableAllUI();
  // The load runs as a routine, so the press goes on to set the state below without waiting for
  // the store scene.
  if (SceneSystem* scenes = SceneSystem::instance.get()) StartRoutine(scenes->LoadStoreSceneAsync());
  // Written straight in, with no event: from now on a press no longer starts the level.
  if (GameManager* game = GameManager::instance.get()) game->currentGameState = GameStates::Store;
}

void UIManager::ContinuePressed() {
  HapticManager::SoftVibration(engine());
  if (SceneSystem* scenes = SceneSystem::instance.get()) scenes->LoadNextLevel();
}

// The test panel.

void UIManager::Test_SetDelegates() {
  if (onOffButton) onOffButton->AddClickListener([this] { Test_OnOff(); });
  if (nextLevelButtonTest) nextLevelButtonTest->AddClickListener([this] { Test_NextLevel(); });
  if (damageUpButton) damageUpButton->AddClickListener([this] { Test_DamageUp(); });
  if (damageDownButton) damageDownButton->AddClickListener([this] { Test_DamageDown(); });
}

void UIManager::Test_OnOff() {
  // Flips what is visible in the hierarchy, not the panel's own flag.
  if (testUI) testUI->Activate(!testUI->IsActiveInTree());
}

void UIManager::Test_NextLevel() {
  // The stored level is not advanced: during a level this plays the same level again.
  if (SceneSystem* scenes = SceneSystem::instance.get()) scenes->LoadNextLevel();
}

GunDamageTuning* UIManager::Gun() const {
  // Casts back from the stored Component on each call. The result is null when the reference is
  // empty, which the callers test.
  return dynamic_cast<GunDamageTuning*>(playerGun.get());
}

void UIManager::Test_DamageUp() {
  // Moves the damage by 2 per press, so 10 becomes 12, and a press on the down button brings it
  // back to 10.
  if (GunDamageTuning* gun = Gun()) gun->SetHitDamage(gun->HitDamage() + 2.f);
}

void UIManager::Test_DamageDown() {
  // No lower bound: a tuning aid may go below zero.
  if (GunDamageTuning* gun = Gun()) gun->SetHitDamage(gun->HitDamage() - 2.f);
}

}  // namespace gf::game
