#pragma once
// The hero's upgradeable stats: a saved level 0..5 per stat kind, and per kind a
// table of six values, one per level. The hero, his weapons and his animation
// read the value at the saved level through GetPlayerStat.
#include <string>
#include <vector>

#include "engine/reflect/Codec.h"
#include "player/CharacterStat.h"
#include "player/StatsList.h"

// One upgradeable stat: the value at each level and the saved level.
struct StatsMas {
  std::string name;
  StatsList stat = StatsList::none;
  std::vector<float> values = std::vector<float>(6, 0.f);
  int SpentPoints = 0;

  // The entry at SpentPoints; 0 when the table has no such entry.
  float ActualValue() const;

  static void Reflect(engine::reflect::FieldList<StatsMas>& t);
};

class StatsManager {
 public:
  static constexpr int MaxStatLevel = 5;

  int TimeForFullStaminaRegeneration = 60;
  CharacterStat stamina{"Stamina", 100, 0};
  std::vector<StatsMas> upgradeValues;

  StatsManager() = default;
  ~StatsManager();
  StatsManager(const StatsManager&) = default;
  StatsManager& operator=(const StatsManager&) = default;

  // The first stats manager set up; null until then (and again once it is gone).
  static StatsManager* Instance() { return instance_; }

  // Becomes Instance when none is set, re-reads the saved levels and the stamina.
  void Init();
  // Stores the level under the stat's name, then refreshes Instance.
  static void SaveStat(StatsList name, int value);
  // The saved level; 0 when missing.
  static int GetStat(StatsList name);
  // The value at the saved level of the last entry for the stat; 0 when none.
  float GetPlayerStat(StatsList stat) const;
  // The stamina gauge from the stat Stamina: full, and a full bar in TimeForFullStaminaRegeneration seconds.
  void UpdateStats();
  void UpdateSpentPoints();

  static void Reflect(engine::reflect::FieldList<StatsManager>& t);

 private:
  static inline StatsManager* instance_ = nullptr;
};
