#pragma once
// Catalogue items that arm the hero: a weapon (its template goes into a weapon
// slot) and an ammunition pack (its count is the shop's owned count).
#include "economy/GameItem.h"
#include "engine/object/Object.h"

namespace engine {
class SceneObject;
}

// Ammunition kinds; the numbering is the saved data's.
enum class AmmoTypes : int {
  None = -1,
  mm9 = 0,
  Magnum357 = 1,
  NATO556mm = 2,
  mm762 = 3,
  cal12 = 4,
  Rocket = 5,
  HomingRocket = 6,
  Grenade = 7,
  Battery = 8,
  HVBattery = 9
};

// The member name of an ammunition kind ("mm9"); "None" for an undeclared value.
const char* AmmoTypeName(AmmoTypes type);

class GameItemWeapon : public GameItem {
 public:
  engine::Ref<engine::SceneObject> Weapon;  // the weapon template
};

class GameItemAmmo : public GameItem {
 public:
  ::AmmoTypes AmmoType = ::AmmoTypes::None;
};
