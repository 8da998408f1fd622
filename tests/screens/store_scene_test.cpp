// The store scene on its real file: the presentation of a newly unlocked gun on its timeline, a
// visit without one, taps that equip (and locked guns that cannot be tapped), and the continue
// button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/selectable_gun.h"
#include "game/ui/store_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/screens/screens_run.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;

// The instance is read on each call, so after a scene load this searches the new store. Null means
// the gun was not collected, which the tests use as proof that it is locked.
SelectableGun* GunOf(GunTypes type) {
  for (const auto& gun : StoreManager::instance->selectableGuns)
    if (gun && gun->gunType == type) return gun.get();
  return nullptr;
}

// One enabled collider is enough for true. A false result therefore proves that all of them are
// off, while true proves only that some gun can be tapped.
bool AnyColliderOn() {
  for (const auto& gun : StoreManager::instance->selectableGuns)
    if (gun->object().Find<engine::Collider>()->enabled()) return true;
  return false;
}

// Straight-line distance, not a check per axis. It is also used on Euler degrees, where it does
// not wrap: 359.9 and 0.1 count as 359.8 apart.
bool Near(glm::vec3 a, glm::vec3 b, float within = 0.02f) {
  return glm::length(a - b) <= within;
}

TEST(StorePresentation, TheNewGunRisesTurnsGlidesHomeAndIsEquippedOnItsTimeline) {
  ScreensRun s({.scene = "2", .storedSettings = {{"Mp7isUnlocked", 1}, {"gunToPreview", 2}}});
  // One frame lets the store set the presentation up, yet leaves the gun at its starting height of
  // -6.
  s.run.Frames(1);
  UIManager& ui = s.ui();
  engine::SceneObject* spot = s.Find("/Armory/PresentationSpot");
  // The locked model marks where the gun must end up, so its pose is the reference for the checks
  // after the glide.
  engine::SceneObject* restingPlace = s.Find("/Armory/Slots/Slot2/Locked");
  engine::SceneObject* gun = &GunOf(GunTypes::Mp7)->object();
  ASSERT_EQ(&gun->transform().parent()->object(), spot) << "the presented gun moves under the spot";
  EXPECT_TRUE(Near(gun->transform().localPosition(), {0, -6, 0}));
  EXPECT_EQ(s.Setting("GunToEquip"), 2) << "equipped before it moves";
  EXPECT_FALSE(AnyColliderOn()) << "taps are ignored during the presentation";
  EXPECT_FALSE(Shown(&ui.continueButton()->object()));
  EXPECT_LT(ui.topCurtain()->anchoredY(), 100.f) << "the store opens behind closed curtains";

  // The turn runs at 720 / 2 = 360 degrees a second from the 1 s mark, so at 1.5 s the gun has
  // gone from 90 to 270. The 8 degrees allowed are about 0.02 s of turning.
  s.Seconds(1.5f);  // a quarter of the rise: half a turn past its start
  EXPECT_FLOAT_EQ(ui.topCurtain()->anchoredY(), 1300.f) << "the curtains open in the first second";
  // Strictly between both ends, so a gun that has not started or has already arrived fails.
  EXPECT_LT(gun->transform().localPosition().y, 0.f);
  EXPECT_GT(gun->transform().localPosition().y, -6.f);
  EXPECT_NEAR(gun->transform().localEulerDegrees().y, 270.f, 8.f) << "two turns over 2 s, from 90";
  EXPECT_NE(s.Find("/UnlockBurst"), nullptr) << "the effect bursts at 1.5 s";

  // A tap that reaches an unlocked gun records "Selection", so an empty haptics list shows that
  // nothing answered.
  s.TapWorld(s.Find("/Armory/Slots/Slot0/Model")->transform().position());
  EXPECT_EQ(s.Haptics(), Strings{}) << "a tap during the presentation reached a gun";

  s.Seconds(1.4f);  // just before 3 s: risen to the spot
  // The wider tolerance allows for the last bit of the rise, as only about 2.9 s have passed.
  EXPECT_TRUE(Near(gun->transform().localPosition(), {0, 0, 0}, 0.05f));
  // The setting is still 2 here and turns to -1 only once the gun is home.
  EXPECT_EQ(s.Setting("gunToPreview"), 2);
  EXPECT_FALSE(AnyColliderOn());

  // 1.5 + 1.4 + 1.2 = 4.1 s, just past the end of the presentation.
  s.Seconds(1.2f);  // 4 s: home, equipped and highlighted, the store open
  // Compared in world space, because the two objects have different parents and their local
  // positions would not match.
  EXPECT_TRUE(Near(gun->transform().position(), restingPlace->transform().position()));
  EXPECT_TRUE(Near(gun->transform().eulerDegrees(), restingPlace->transform().eulerDegrees(), 0.5f));
  EXPECT_EQ(&gun->transform().parent()->object(), spot) << "it stays a child of the spot";
  // With -1 stored, the next visit has no gun to present.
  EXPECT_EQ(s.Setting("gunToPreview"), -1);
  EXPECT_TRUE(AnyColliderOn());
  EXPECT_TRUE(GunOf(GunTypes::Mp7)->outlineOn());
  EXPECT_TRUE(Shown(GunOf(GunTypes::Mp7)->infoElement()));
  EXPECT_TRUE(Shown(&ui.continueButton()->object()));

  // A second visit shows no presentation.
  s.engine().scenes().LoadScene(2);
  s.run.Frames(2);
  // Looked up again, because the earlier pointer belongs to the scene that was replaced. The same
  // goes for the UI manager, hence s.ui() below instead of ui.
  engine::SceneObject* again = &GunOf(GunTypes::Mp7)->object();
  EXPECT_EQ(again->transform().parent()->object().name(), "Slot2");
  // The checks at 0.9 s and 1.1 s bracket the 1 s mark at which the outline and the button appear.
  s.Seconds(0.9f);
  EXPECT_FALSE(Shown(&s.ui().continueButton()->object()));
  s.Seconds(0.2f);
  EXPECT_TRUE(GunOf(GunTypes::Mp7)->outlineOn());
  EXPECT_TRUE(Shown(&s.ui().continueButton()->object()));
}

TEST(StoreTaps, UnlockedGunsEquipWithTheSelectionHapticAndLockedOnesCannotBeTapped) {
  // The shotgun needs no stored unlock to be collected. The stored level 1 is what the continue
  // button turns into scene 4 at the end.
  ScreensRun s({.scene = "2", .storedSettings = {{"HammerShotisUnlocked", 1}, {"LevelToLoad", 1}}});
  s.Seconds(1.2f);
  UIManager& ui = s.ui();
  SelectableGun* shotgun = GunOf(GunTypes::ShotGun);
  SelectableGun* hammer = GunOf(GunTypes::HammerShot);
  ASSERT_TRUE(shotgun && hammer);
  EXPECT_EQ(GunOf(GunTypes::Mp7), nullptr) << "a locked gun is not collected";
  EXPECT_TRUE(Shown(s.Find("/Armory/Slots/Slot2/Locked")));
  EXPECT_TRUE(shotgun->outlineOn()) << "the equipped gun shows at 1 s";
  EXPECT_TRUE(Shown(shotgun->infoElement()));

  s.TapWorld(hammer->transform().position());
  EXPECT_EQ(s.Haptics(), Strings{"Selection"});
  EXPECT_EQ(s.Setting("GunToEquip"), 1);
  EXPECT_TRUE(hammer->outlineOn());
  EXPECT_TRUE(Shown(hammer->infoElement()));
  EXPECT_FALSE(shotgun->outlineOn());
  EXPECT_FALSE(Shown(shotgun->infoElement()));

  s.TapWorld(hammer->transform().position());
  EXPECT_EQ(s.Haptics(), (Strings{"Selection", "Selection"})) << "the equipped gun again: only the haptic";
  EXPECT_EQ(s.Setting("GunToEquip"), 1);
  EXPECT_TRUE(hammer->outlineOn());

  s.TapWorld(s.Find("/Armory/Slots/Slot2/Locked")->transform().position());
  EXPECT_EQ(s.Haptics().size(), 2u) << "the locked gun answered a tap";
  EXPECT_EQ(s.Setting("GunToEquip"), 1);

  // The test panel's damage buttons have no gun to change here.
  s.Tap(*ui.testSwitchButton());
  ASSERT_TRUE(Shown(ui.testPanel()));
  // No check follows: the press only has to get through with no player gun in the scene.
  s.Tap(*ui.testDamageUpButton());

  s.Seconds(0.6f);  // the continue button has popped in
  s.Tap(*ui.continueButton());
  s.run.Frames(1);
  EXPECT_EQ(s.run.activeIndex(), 4) << "the continue button loads the stored level";
  EXPECT_EQ(s.Haptics().back(), "SoftImpact");
}

TEST(StoreAllGunsOpen, TheFirstVisitStillShowsTheLocksAndTheNextShowsEveryGun) {
  // The store scene with its designer switch on, beside the real one so its assets resolve.
  nlohmann::json scene =
      nlohmann::json::parse(std::ifstream(std::string(GF_ASSET_DIR) + "/scenes/store.json"));
  // The switch is set only on the first object's components. If StoreManager moves to another
  // object, nothing is changed here and the unlock checks below fail.
  for (auto& c : scene["objects"][0]["components"])
    if (c["type"] == "StoreManager") c["allGunsOpen"] = true;
  // The process id keeps test runs at the same time from sharing a file.
  const auto path =
      std::filesystem::temp_directory_path() / ("gf_store_all_open_" + std::to_string(getpid()) + ".json");
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // ScreensRun opens it.
  std::ofstream(path) << scene.dump();

  ScreensRun s({.scene = path.string()});
  s.Seconds(1.2f);
  EXPECT_TRUE(Shown(s.Find("/Armory/Slots/Slot1/Locked"))) << "this visit shows the stored locks";
  EXPECT_EQ(GunOf(GunTypes::HammerShot), nullptr);
  // The lock is drawn from the old settings before the switch stores its unlocks, so the slot
  // shows a lock while the setting already says 1.
  EXPECT_EQ(s.Setting("DeagleisUnlocked"), 1) << "every gun is unlocked after the set-up";
  EXPECT_EQ(s.Setting("DeagleunlockPercentage"), -1000) << "percentages are left as they are";

  s.engine().scenes().LoadScene(2);  // the next visit, to the real store
  s.run.Frames(2);
  // The unlocks written by the first visit carry over through the settings, so the real scene
  // needs no switch.
  for (const char* slot : {"Slot1", "Slot2", "Slot3"}) {
    EXPECT_TRUE(Shown(s.Find(std::string("/Armory/Slots/") + slot + "/Model"))) << slot;
    EXPECT_FALSE(Shown(s.Find(std::string("/Armory/Slots/") + slot + "/Locked"))) << slot;
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace gf::game::testing
