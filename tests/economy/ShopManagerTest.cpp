/*
 * Checks that the shop's counts of owned items survive a restart, with coin and gem items counted
 * apart, and that saved arrays of unequal length still load.
 */
#include "core/BaseProfile.h"
#include "economy/ShopManager.h"
#include "engine/object/World.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/Testing.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ShopManagerTest : public ::testing::Test {
 protected:
  // Simulates a restart. The old world goes before the preferences are reopened, so pointers to
  // the earlier shop are dead after this call.
  ShopManager* NewRun() {
    world.reset();
    prefs.Reopen();
    world = std::make_unique<engine::World>();
    return world->CreateObject("Shop")->AddComponent<ShopManager>();
  }
  testing_support::TempPrefs prefs;
  std::unique_ptr<engine::World> world;
};

TEST_F(ShopManagerTest, OwnedCountsAreWrittenAtOnceAndKeptPerCurrency) {
  ShopManager* shop = NewRun();
  shop->SetBIValue(20, 3, false);
  shop->SetBIValue(21, 2, true);
  // SetBIValue replaces the count and does not add to it: item 20 goes from 3 to 1.
  shop->SetBIValue(20, 1, false);
  ShopManager::BoughtItemsCoins.clear();  // as if the run ended without another write
  ShopManager::BoughtItemsGems.clear();
  shop = NewRun();
  EXPECT_EQ(shop->GetBIValue(20, false), 1);
  EXPECT_EQ(shop->GetBIValue(21, true), 2);
  EXPECT_EQ(shop->GetBIValue(21, false), 0) << "the coin table does not count gem items";
  EXPECT_EQ(shop->GetBIValue(99, false), 0);
}

TEST_F(ShopManagerTest, ABrokenPairOfArraysKeepsTheItemsThatHaveACount) {
  NewRun();
  BaseProfile::StoreArray(std::vector<int>{5, 6}, "BoughtItemsKeys");
  // Item 5 pairs with 4, while item 6 has no value and reads as 0.
  BaseProfile::StoreArray(std::vector<int>{4}, "BoughtItemsValues");
  testing_support::LogCapture log;
  ShopManager* shop = NewRun();
  EXPECT_EQ(shop->GetBIValue(5, false), 4);
  EXPECT_EQ(shop->GetBIValue(6, false), 0);
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "BoughtItemsKeys"));
}

}  // namespace
