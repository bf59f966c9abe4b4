#pragma once
// The shop's record of owned items: how many units of each catalogue item the
// player owns, counted in the table of the item's price currency. Every change
// is written through to the profile store at once.
#include "economy/GameItem.h"
#include "engine/object/Behaviour.h"

#include <map>

class ShopManager : public engine::Behaviour {
 public:
  // Owned counts by item ID; they outlive the scene.
  static inline std::map<int, int> BoughtItemsCoins;
  static inline std::map<int, int> BoughtItemsGems;
  static constexpr const char* BIKeysArrayName = "BoughtItemsKeys";
  static constexpr const char* BIValuesArrayName = "BoughtItemsValues";
  static constexpr const char* GemsPrefix = "Gems";

  // The registered shop, else the first found in the scene; null when there is none.
  static ShopManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  // The shop's start; later calls do nothing.
  void Init();
  bool inited() const { return inited_; }

  bool BoughtAlredy(const GameItem& item) const;
  // 0 when the item is not owned; read from the store first while the shop has not started.
  int GetBIValue(int ID, bool inGems);
  void SetBIValue(int ID, int value, bool inGems);
  static void SaveBI();
  static void LoadBI();
  // The new game's step (with false): the stored owned lists of money items and,
  // unless coinsOnly, of gem items are cleared, and so are the tables in memory,
  // which a later save would otherwise write back.
  static void ClearBI(bool coinsOnly);

 private:
  bool inited_ = false;
};
