/*
 * Passes money and gem changes to functions supplied through SetPlayerValues, keeps one-way flags
 * in the preferences, and sorts weapon ids into types. Until SetPlayerValues is called, balances
 * read as 0 and additions are only logged.
 */
#include "core/ChannelTool.h"

#include "core/AppPreferences.h"
#include "core/EventManager.h"

#include "engine/json/Serializer.h"
#include "engine/log/Log.h"

// Runs during static initialisation, so the enum's JSON names are declared before main; the
// variable exists only to trigger the call.
[[maybe_unused]] static const bool weaponTypeDeclared = engine::json::DeclareEnum<ChannelTool::WeaponType>(
    "ChannelTool+WeaponType",
    {{"hand", ChannelTool::WeaponType::hand}, {"coldweapon", ChannelTool::WeaponType::coldweapon},
     {"pistol", ChannelTool::WeaponType::pistol}, {"smallweapon", ChannelTool::WeaponType::smallweapon},
     {"heavyweapon", ChannelTool::WeaponType::heavyweapon}});

namespace {
ChannelTool::PlayerValues& Values() {
  static ChannelTool::PlayerValues v;
  return v;
}
}  // namespace

void ChannelTool::SetPlayerValues(PlayerValues values) { Values() = std::move(values); }

void ChannelTool::AddMoney(int value) {
  if (Values().addMoney) Values().addMoney(value);
  else engine::log::Warning("ChannelTool: no player values store to add {} money to", value);
  // Raised after the change so that listeners read the new balance, and raised even when no store
  // took the amount.
  EventManager::Instance()->DispatchClientEvent(ClientEventType::RefeshCoin);
}

void ChannelTool::AddGems(int value) {
  if (Values().addGem) Values().addGem(value);
  else engine::log::Warning("ChannelTool: no player values store to add {} gems to", value);
  EventManager::Instance()->DispatchClientEvent(ClientEventType::RefeshCoin);
}

int ChannelTool::GetMoney() { return Values().getMoney ? Values().getMoney() : 0; }
int ChannelTool::GetGems() { return Values().getGems ? Values().getGems() : 0; }

namespace {
// Writes the plain key, without BaseProfile's prefix, and saves at once so the flag outlives a
// killed process.
void SetFlag(const char* key) {
  AppPreferences::SetInt(key, 1);
  AppPreferences::Save();
}
}  // namespace

bool ChannelTool::IsBatonUnlock() { return AppPreferences::GetInt("BatonUnlock", 0) == 1; }
void ChannelTool::SetBatonUnlock() { SetFlag("BatonUnlock"); }
bool ChannelTool::IsM4A1Unlock() { return AppPreferences::GetInt("M4A1Unlock", 0) == 1; }
void ChannelTool::SetM4A1Unlock() { SetFlag("M4A1Unlock"); }
// Reads the opposite way to the unlock flags: a missing key means true, and SetFirstGame turns it
// false.
bool ChannelTool::IsFirstGame() { return AppPreferences::GetInt("FirstGame", 0) == 0; }
void ChannelTool::SetFirstGame() { SetFlag("FirstGame"); }

// The tests run in ascending order, so each needs only its upper bound: 8 to 12 is a pistol, 13 to
// 19 a smallweapon, 20 to 24 a heavyweapon. Ids outside 8 to 24 give hand.
ChannelTool::WeaponType ChannelTool::GetWeaponTypeById(int id) {
  if (id < 8) return WeaponType::hand;
  if (id <= 12) return WeaponType::pistol;
  if (id <= 19) return WeaponType::smallweapon;
  if (id <= 24) return WeaponType::heavyweapon;
  return WeaponType::hand;
}
