#pragma once
// The shop's record of owned items: how many units of each catalogue item the
// player owns, counted in the table of the item's price currency.
#include "economy/GameItem.h"
#include "engine/object/Behaviour.h"

#include <map>

class ShopManager : public engine::Behaviour {
 public:
  // Owned counts by item ID; they outlive the scene.
  static inline std::map<int, int> BoughtItemsCoins;
  static inline std::map<int, int> BoughtItemsGems;

  // The registered shop, else the first found in the scene; null when there is none.
  static ShopManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  bool BoughtAlredy(const GameItem& item) const;
  // 0 when the item is not owned.
  int GetBIValue(int ID, bool inGems) const;
  void SetBIValue(int ID, int value, bool inGems);
};
