/*
 * Turns the upgrade points saved in the preferences into the hero's stat values. Init copies the
 * saved points into the upgradeValues rows, then sets up stamina from the value its row now gives.
 * SaveStat is the way in for a change: it writes the preference and runs Init again on the
 * registered manager, so the rows follow what is stored.
 */
#include "player/StatsManager.h"

#include "core/AppPreferences.h"
#include "engine/json/Serializer.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

// These names are also the preference keys, so changing one cuts the stat off from the points
// already saved under it.
ENGINE_ENUM(StatsList, {"none", StatsList::none}, {"Health", StatsList::Health},
            {"HealthRegeneration", StatsList::HealthRegeneration}, {"Stamina", StatsList::Stamina},
            {"StaminaRegeneration", StatsList::StaminaRegeneration}, {"DrivingMaxSpeed", StatsList::DrivingMaxSpeed},
            {"CarAcceleration", StatsList::CarAcceleration}, {"MeleeWeaponDamage", StatsList::MeleeWeaponDamage},
            {"MeleeWeaponAttackSpeed", StatsList::MeleeWeaponAttackSpeed},
            {"ScatterBullets", StatsList::ScatterBullets}, {"SpecialWeaponDamage", StatsList::SpecialWeaponDamage},
            {"SpecialWeaponStaminaCost", StatsList::SpecialWeaponStaminaCost},
            {"SuperFlySpeedMult", StatsList::SuperFlySpeedMult},
            {"SuperFlySprintStaminaCost", StatsList::SuperFlySprintStaminaCost},
            {"ExplosionDamageMult", StatsList::ExplosionDamageMult},
            {"ExplosionForceMult", StatsList::ExplosionForceMult}, {"BulletsDefence", StatsList::BulletsDefence},
            {"EnergyDefence", StatsList::EnergyDefence}, {"ExplosionsDefence", StatsList::ExplosionsDefence},
            {"SpecialStat1", StatsList::SpecialStat1}, {"SpecialStat2", StatsList::SpecialStat2},
            {"SpecialStat3", StatsList::SpecialStat3}, {"CarHealth", StatsList::CarHealth},
            {"HealthPickupChance", StatsList::HealthPickupChance},
            {"BodyArmorPickupChance", StatsList::BodyArmorPickupChance});

ENGINE_ENUM(PanelsList, {"none", PanelsList::none}, {"MeleeWeapon", PanelsList::MeleeWeapon},
            {"RangeWeapon", PanelsList::RangeWeapon}, {"Fly", PanelsList::Fly}, {"Personage", PanelsList::Personage},
            {"Car", PanelsList::Car}, {"Defence", PanelsList::Defence}, {"Special", PanelsList::Special});

// JSON uses the same name tables as reflection, so the two spellings can't drift apart.
ENGINE_JSON_ENUM(StatsList, "StatsList", engine::reflect::EnumNames<StatsList>::names);
ENGINE_JSON_ENUM(PanelsList, "PanelsList", engine::reflect::EnumNames<PanelsList>::names);

const char* StatName(StatsList stat) {
  const char* n = engine::reflect::EnumName(stat);
  // Never null, so callers test for an empty string. The kind none is declared and gives "none",
  // not an empty name.
  return n ? n : "";
}

void StatsMas::Reflect(engine::reflect::FieldList<StatsMas>& t) {
  t.Field("name", &StatsMas::name);
  t.Field("stat", &StatsMas::stat);
  t.Field("values", &StatsMas::values);
  // Registered like the other fields, but Init overwrites it with the saved points.
  t.Field("SpentPoints", &StatsMas::SpentPoints);
}

float StatsMas::ActualValue() const {
  // A saved level past a short table (edited data, a forged save) reads as no value.
  if (SpentPoints < 0 || static_cast<size_t>(SpentPoints) >= values.size()) return 0;
  // The points are the index into the table: with values 10, 15, 20, no points give 10, one point
  // gives 15, and three points fall past the end and give 0.
  return values[static_cast<size_t>(SpentPoints)];
}

void StatsManager::Reflect(engine::reflect::FieldList<StatsManager>& t) {
  t.Field("TimeForFullStaminaRegeneration", &StatsManager::TimeForFullStaminaRegeneration);
  t.Field("stamina", &StatsManager::stamina);
  t.Field("upgradeValues", &StatsManager::upgradeValues);
}

StatsManager::~StatsManager() {
  // Only the registered manager clears the pointer, so SaveStat never calls into a destroyed one
  // and a second manager's end changes nothing.
  if (instance_ == this) instance_ = nullptr;
}

void StatsManager::Init() {
  // The first manager to run Init stays registered; SaveStat refreshes only that one.
  if (!instance_) instance_ = this;
  // Must come before UpdateStats, which reads the stamina row through its spent points.
  UpdateSpentPoints();
  UpdateStats();
}

void StatsManager::SaveStat(StatsList name, int value) {
  // An undeclared kind has no key, so it is refused before anything is written.
  if (*StatName(name) == 0) {
    engine::log::Error("StatsManager: no stat kind {} to save", static_cast<int>(name));
    return;
  }
  AppPreferences::SetInt(StatName(name), value);
  // Without a registered manager the value is still saved, and a later Init picks it up.
  if (instance_) instance_->Init();
}

int StatsManager::GetStat(StatsList name) {
  const char* key = StatName(name);
  return *key ? AppPreferences::GetInt(key) : 0;
}

float StatsManager::GetPlayerStat(StatsList stat) const {
  // Searched from the back, so if a stat has two rows the last one counts. A stat without a row
  // gives 0.
  for (auto it = upgradeValues.rbegin(); it != upgradeValues.rend(); ++it)
    if (it->stat == stat) return it->ActualValue();
  return 0;
}

// The regeneration is the full stamina spread over the period: stamina 100 with a time of 20 gives
// 5 per second.
void StatsManager::UpdateStats() {
  const float s = GetPlayerStat(StatsList::Stamina);
  stamina.Setup(s, s);
  // A zero period would make the regeneration infinite: such data regenerates nothing.
  stamina.RegenPerSecond =
      TimeForFullStaminaRegeneration > 0 ? s / static_cast<float>(TimeForFullStaminaRegeneration) : 0;
}

void StatsManager::UpdateSpentPoints() {
  // Saved points are copied as they are; the range check is left to ActualValue.
  for (StatsMas& m : upgradeValues) m.SpentPoints = GetStat(m.stat);
}
