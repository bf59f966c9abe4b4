#pragma once
// The hero's upgradeable stat kinds and the pages of the upgrade screen.
#include <cstdint>

enum class StatsList : std::int32_t {
  none = -1,
  Health = 0,
  HealthRegeneration = 1,
  Stamina = 2,
  StaminaRegeneration = 3,
  DrivingMaxSpeed = 4,
  CarAcceleration = 5,
  MeleeWeaponDamage = 6,
  MeleeWeaponAttackSpeed = 7,
  ScatterBullets = 8,
  SpecialWeaponDamage = 9,
  SpecialWeaponStaminaCost = 10,
  SuperFlySpeedMult = 11,
  SuperFlySprintStaminaCost = 12,
  ExplosionDamageMult = 13,
  ExplosionForceMult = 14,
  BulletsDefence = 15,
  EnergyDefence = 16,
  ExplosionsDefence = 17,
  SpecialStat1 = 18,
  SpecialStat2 = 19,
  SpecialStat3 = 20,
  CarHealth = 21,
  HealthPickupChance = 50,
  BodyArmorPickupChance = 51,
};

enum class PanelsList : std::int32_t {
  none = -1,
  MeleeWeapon = 0,
  RangeWeapon = 1,
  Fly = 2,
  Personage = 3,
  Car = 4,
  Defence = 5,
  Special = 6,
};

// The member name of a stat kind: its preference key ("Health"); empty for an undeclared value.
const char* StatName(StatsList stat);
