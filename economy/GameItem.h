#pragma once
// A catalogue item: what the shop sells and the player owns.
#include "engine/object/Behaviour.h"
#include "engine/reflect/Codec.h"

enum class ItemsTypes : int {
  None = -1,
  Weapon = 0,
  PatronContainer = 1,
  Clothes = 2,
  Accessory = 3,
  Ability = 4,
  Pack = 5,
  Bonus = 6,
  PowerUp = 7,
  Vehicle = 8,
  Money = 9,
  HealthKit = 20,
  BodyArmor = 21,
};

// Shop weapon names: a weapon's identity for the per-weapon kill combos. The
// named weapons come with the catalogue.
enum class WeaponNameList : int {
  SuperKick = -11,
  Ability = -10,
  Any = -2,
  None = -1,
  Pistol = 0,
  Rifle = 1,
  Shotgun = 2,
  Bat = 3,
  GrenadeLauncher = 4,
  RocketLauncher = 5,
  LaserGun = 6,
};

struct ShopVariables {
  int price = 0;
  bool gemPrice = false;  // priced in gems, and counted in the gem table
  int PerStackAmount = 1;
  static void Reflect(engine::reflect::FieldList<ShopVariables>& t);
};

class GameItem : public engine::Behaviour {
 public:
  int ID = 0;
  ItemsTypes Type = ItemsTypes::None;
  ::ShopVariables ShopVariables;
};
