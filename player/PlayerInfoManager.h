#pragma once
// The store of the player's counted values: money, gems, experience, level,
// VIP level, upgrade points and the running totals. Changes are clamped to each
// value's limits, announced to the value's listeners and written to the profile
// store once they have grown by the value's save step; everything is written
// when the application pauses and when the store goes away.
#include "engine/object/Behaviour.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

enum class PlayerInfoType : int {
  Money = 0,
  Gems = 1,
  Experience = 2,
  LvL = 3,
  VipLvL = 4,
  UpgradePoints = 5,
  AllReceivedGems = 6,
  TotalReceivedMoney = 7,
  TotalSpentMoney = 8,
  TotalTimeInGame = 9,
};

struct InfoItem {
  int minValue = 0;
  int maxValue = 1000000;
  float vipMultipler = 1;  // percent of bonus per VIP level
  int changeToSave = 1;
  int currentValue = 0;
  int lastSavedValue = 0;
  int lastValueChange = 0;

  // With the bonus the amount grows by vipMultipler percent per VIP level
  // (integer part); the value is then clamped to the limits.
  void ChangeCurrentValue(int amount, bool useVipMultipler, int vipLevel);
};

class PlayerInfoManager : public engine::Behaviour {
 public:
  static constexpr int MoneyMaxValue = 2147000000;
  static constexpr int UniversalMaxValue = 1000000;
  static constexpr int LevelMaxValue = 50;
  static constexpr int VipLvLmaxValue = 10;
  static constexpr float MoneyVipMultipler = 10;
  static constexpr float ExpVipMultipler = 20;
  static constexpr const char* SavedInfoSubstring = "PlayerInfo";

  using OnInfoValueChanged = std::function<void(int newValue)>;

  std::map<PlayerInfoType, InfoItem> InfoItems;

  // The registered store, or null.
  static PlayerInfoManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  int GetInfoValue(PlayerInfoType type) const;
  int GetMaxValue(PlayerInfoType type) const;
  void SetInfoValue(PlayerInfoType type, int value);
  void ChangeInfoValue(PlayerInfoType type, int amount, bool useVipMultipler);
  void AddOnValueChangedEvent(PlayerInfoType type, OnInfoValueChanged handler);
  void CallChangeEvents(PlayerInfoType type);
  // Every value from its default, then from the profile store.
  void InitInfoDictionary();
  // Writes the value when it has grown by its save step since the last write.
  void SaveItemInfoValue(PlayerInfoType type);
  void SaveAllInfoValues();
  void OnApplicationPause(bool paused);
  void OnApplicationQuit() override;

  // The profile name of a value: its member name + "PlayerInfo".
  static std::string SavedName(PlayerInfoType type);

  // The registered store's values; 0 (and nothing written) without a store.
  static int Experience();
  static void SetExperience(int value);
  static int Level();
  static void SetLevel(int value);
  static int VipLevel();
  static int UpgradePoints();
  static void SetUpgradePoints(int value);

  static InfoItem DefaultItem(PlayerInfoType type);

 private:
  void Notify(PlayerInfoType type);
  std::map<PlayerInfoType, std::vector<OnInfoValueChanged>> infoEvents_;
};
