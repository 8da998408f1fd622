// Gun settings files and the store's records with their stored keys.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/asset_library.h"
#include "game/player/gun_settings.h"
#include "game/ui/store_keys.h"
#include "tests/player/player_world.h"

namespace gf::game::testing {
namespace {

// The loader must be registered before the first Load, since the library gets its way of reading
// gun settings from it. The table ties each file to the gun type it must contain, so two files
// with swapped contents would fail.
TEST(GunSettingsFile, EveryShippedGunLoadsAsAnAssetInStoreOrder) {
  engine::AssetLibrary assets(GF_ASSET_DIR);
  RegisterGunSettingsLoader(assets);
  const std::pair<const char*, GunTypes> guns[] = {{"guns/shotgun.json", GunTypes::ShotGun},
                                                   {"guns/hammer_shot.json", GunTypes::HammerShot},
                                                   {"guns/mp7.json", GunTypes::Mp7},
                                                   {"guns/deagle.json", GunTypes::Deagle}};
  for (auto [path, type] : guns) {
    std::string error;
    auto settings = assets.Load<GunSettings>(path, error);
    // Stops the test here on failure, because the lines below read through the pointer.
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->gunType, type) << path;
    EXPECT_EQ(settings->bulletType, ObjectTypes::PlayerBullet) << path;
  }
}

TEST(GunSettingsFile, BadFilesAreRefusedWithALineNamingTheFault) {
  // A complete, valid file that some of the bad ones are made from. It is parsed first to prove it
  // is accepted, so a refusal of a changed copy can come only from the change.
  const std::string full =
      R"({"gunType":1,"bulletType":1,"recoilAngle":1,"hitDamage":1,"bulletSpeed":1,"fireRate":0.1,)"
      R"("bulletCapacite":4,"spread":3,"spreadStateCount":2})";
  std::string error;
  ASSERT_TRUE(ParseGunSettings(full, "ok.json", error)) << error;
  struct Case {
    std::string text, expected;
  };
  // The unknown-field case cuts off the closing brace and appends one more field, so no required
  // field is missing. The 1.5 case lacks the other fields too, yet must be refused for the type of
  // gunType, so a bad value is reported before a later missing field. The last case swaps the 20
  // characters of the spreadStateCount entry for one with the value 0.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"gunType":1})", "missing field 'bulletType'"},
      {full.substr(0, full.size() - 1) + R"(,"colour":3})", "unknown field 'colour'"},
      {R"({"gunType":1.5})", "field 'gunType': expected an integer"},
      {std::string(full).replace(full.find("\"spreadStateCount\":2"), 20, "\"spreadStateCount\":0"),
       "spreadStateCount must be at least 1"},
  };
  for (const Case& c : cases) {
    // Cleared so that a message from the case before cannot satisfy this one.
    error.clear();
    EXPECT_EQ(ParseGunSettings(c.text, "bad.json", error), nullptr) << c.text;
    EXPECT_NE(error.find("gunsettings: bad.json: " + c.expected), std::string::npos) << error;
  }
}

// Each test gets a new world with the managers started, so the records begin in their first-run
// state.
class StoreRecords : public ::testing::Test {
 protected:
  PlayerWorld world;
  void SetUp() override {
    world.AddManagers();
    world.Start();
  }
  StoreManager& store() { return *world.store; }
};

TEST_F(StoreRecords, FirstRunDefaultsAndTheKeysLetterForLetter) {
  EXPECT_EQ(StoreManager::instance.get(), world.store);
  EXPECT_EQ(store().GunToEquip(), 0);
  EXPECT_EQ(store().GunToPreview(), -1);
  EXPECT_EQ(store().GunToUnlock(), GunTypes::HammerShot);
  // The keys are written out because values are stored under exactly these strings: with another
  // spelling, what a player has already saved would no longer be found.
  EXPECT_EQ(GunUnlockedKey(GunTypes::ShotGun), "ShotGunisUnlocked");
  EXPECT_EQ(GunUnlockPercentageKey(GunTypes::Mp7), "Mp7unlockPercentage");
  store().SetGunToEquip(GunTypes::Mp7);
  // The fallback of -9 is a value the store does not write here, so a missing key cannot pass for
  // a stored 0 or 2. What is stored is the gun's position in the list, and Mp7 is at 2.
  EXPECT_EQ(world.settings->GetInt("GunToEquip", -9), 2);
  // Removes Deagle from the end and then Mp7 at position 2, leaving ShotGun and HammerShot.
  // Equipping a gun without a record then stores position 0.
  store().gunInfoList.pop_back();
  store().gunInfoList.erase(store().gunInfoList.begin() + 2);  // no Mp7 record left
  store().SetGunToEquip(GunTypes::Mp7);
  EXPECT_EQ(world.settings->GetInt("GunToEquip", -9), 0);
  store().SetGunToPreview(GunTypes::HammerShot);
  EXPECT_EQ(world.settings->GetInt("gunToPreview", -9), 1);
  store().ResetGunToPreview();
  EXPECT_EQ(store().GunToPreview(), -1);
}

// The gun to unlock is the first in the list that is neither unlocked nor full. With HammerShot
// unlocked it is Mp7 at 40 percent; 75 more make 115, which is kept as it is and counts as full,
// so the choice moves on to Deagle.
TEST_F(StoreRecords, GunToUnlockSkipsUnlockedAndFullGunsAndPercentagesAreUnbounded) {
  store().UnlockGun(GunTypes::HammerShot);
  store().IncreaseGunUnlockPercentage(GunTypes::Mp7, 40);
  EXPECT_EQ(store().GunToUnlock(), GunTypes::Mp7);
  store().IncreaseGunUnlockPercentage(GunTypes::Mp7, 75);
  EXPECT_EQ(store().GunUnlockPercentage(GunTypes::Mp7), 115);
  EXPECT_EQ(store().GunToUnlock(), GunTypes::Deagle);
  store().UnlockAllGuns();
  EXPECT_EQ(store().GunToUnlock(), GunTypes::None);
  // Spelled out instead of built with GunUnlockedKey, so a change to that function would show up
  // here.
  for (const char* key : {"ShotGunisUnlocked", "HammerShotisUnlocked", "Mp7isUnlocked", "DeagleisUnlocked"})
    EXPECT_EQ(world.settings->GetInt(key, 0), 1) << key;
  EXPECT_EQ(world.settings->GetInt("Mp7unlockPercentage", 0), 115) << "unlocking keeps the percentage";
  store().gunInfoList.resize(1);
  EXPECT_EQ(store().GunToUnlock(), GunTypes::None) << "position 0 is never considered";
}

}  // namespace
}  // namespace gf::game::testing
