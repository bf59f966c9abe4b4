/*
 * Registers the ammunition names and the fields of weapon and ammo items, and gives plain code a
 * name lookup that needs no reflection. The enum table and the switch in AmmoTypeName hold the
 * same spellings separately and have to be kept in step.
 */
#include "economy/GameItemWeapon.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"

// A new kind needs an entry here and a case below; without the case AmmoTypeName calls it "None".
ENGINE_ENUM(AmmoTypes, {"None", AmmoTypes::None}, {"mm9", AmmoTypes::mm9}, {"Magnum357", AmmoTypes::Magnum357},
            {"NATO556mm", AmmoTypes::NATO556mm}, {"mm762", AmmoTypes::mm762}, {"cal12", AmmoTypes::cal12},
            {"Rocket", AmmoTypes::Rocket}, {"HomingRocket", AmmoTypes::HomingRocket}, {"Grenade", AmmoTypes::Grenade},
            {"Battery", AmmoTypes::Battery}, {"HVBattery", AmmoTypes::HVBattery});

ENGINE_REFLECT(GameItemWeapon, GameItem) { t.Field("Weapon", &GameItemWeapon::Weapon); }

ENGINE_REFLECT(GameItemAmmo, GameItem) { t.Field("AmmoType", &GameItemAmmo::AmmoType); }

const char* AmmoTypeName(AmmoTypes type) {
  switch (type) {
    case AmmoTypes::mm9:
      return "mm9";
    case AmmoTypes::Magnum357:
      return "Magnum357";
    case AmmoTypes::NATO556mm:
      return "NATO556mm";
    case AmmoTypes::mm762:
      return "mm762";
    case AmmoTypes::cal12:
      return "cal12";
    case AmmoTypes::Rocket:
      return "Rocket";
    case AmmoTypes::HomingRocket:
      return "HomingRocket";
    case AmmoTypes::Grenade:
      return "Grenade";
    case AmmoTypes::Battery:
      return "Battery";
    case AmmoTypes::HVBattery:
      return "HVBattery";
    // Covers None itself as well as numbers cast to the enum that have no member, such as 42.
    default:
      return "None";
  }
}
