#pragma once
// The shop as the weapon-choice panel sees it when a slot must be bought: the
// shop's weapon dialog registers itself while it can sell slots; without one a
// locked slot's offer cannot be accepted.
#include <functional>

class GameItem;

class WeaponSlotShop {
 public:
  virtual ~WeaponSlotShop() = default;
  virtual bool ItemAvailableForBuy(const GameItem& item) const = 0;
  virtual bool EnoughMoneyToBuyItem(const GameItem& item) const = 0;
  // Buys the slot's item; `bought` runs once the purchase went through.
  virtual void BuySlot(const GameItem& item, std::function<void()> bought) = 0;

  static WeaponSlotShop* Instance() { return instance_; }
  static void SetInstance(WeaponSlotShop* shop) { instance_ = shop; }

 private:
  static inline WeaponSlotShop* instance_ = nullptr;
};
