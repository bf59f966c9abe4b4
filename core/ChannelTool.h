#pragma once
// Shared state and small helpers of the channel build: money and gems changes
// that refresh the displays, the unlock flags of the sign-in rewards, the
// first-game flag, and the tried-weapon state of the shop.
#include "engine/object/Component.h"
#include "engine/object/Object.h"

#include <functional>

class ChannelTool {
 public:
  enum class WeaponType { hand = 0, coldweapon = 1, pistol = 2, smallweapon = 3, heavyweapon = 4 };

  // The tried-weapon feature's shared state.
  static inline bool IsTryWeapon = false;
  static inline engine::Ref<engine::Component> TryShopItem;
  static inline int TryWeaponSoltIndex = 0;
  static inline WeaponType TryWeaponType = WeaponType::hand;
  static inline bool CanSign = false;
  static inline int TempWeaponId = 1;

  // The player values store (money and gems) that the money operations go through.
  struct PlayerValues {
    std::function<int()> getMoney, getGems;
    std::function<void(int)> addMoney, addGem;
  };
  static void SetPlayerValues(PlayerValues values);

  // Adds (negative: takes) money or gems, then raises RefeshCoin on the client event bus.
  static void AddMoney(int value);
  static void AddGems(int value);
  static int GetMoney();
  static int GetGems();

  static bool IsBatonUnlock();
  static void SetBatonUnlock();
  static bool IsM4A1Unlock();
  static void SetM4A1Unlock();
  // True while the plain key "FirstGame" is 0 or missing; a new game keeps it.
  static bool IsFirstGame();
  static void SetFirstGame();

  static WeaponType GetWeaponTypeById(int id);
};
