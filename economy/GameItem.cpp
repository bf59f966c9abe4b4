/*
 * Registers the item enums and fields with reflection and JSON, so that values are known by name.
 * During static initialisation it also hands the weapon names to two users: the migration of older
 * saves, which asks PlayerStoreProfile whether each was owned, and the new-game reset. Both take
 * them from the enum table, so a name added there reaches them without another list.
 */
#include "economy/GameItem.h"

#include "core/BaseProfile.h"
#include "core/SyncStoredData.h"
#include "economy/PlayerStoreProfile.h"
#include "engine/json/Serializer.h"
#include "engine/reflect/Registry.h"

ENGINE_ENUM(ItemsTypes, {"None", ItemsTypes::None}, {"Weapon", ItemsTypes::Weapon},
            {"PatronContainer", ItemsTypes::PatronContainer}, {"Clothes", ItemsTypes::Clothes},
            {"Accessory", ItemsTypes::Accessory}, {"Ability", ItemsTypes::Ability}, {"Pack", ItemsTypes::Pack},
            {"Bonus", ItemsTypes::Bonus}, {"PowerUp", ItemsTypes::PowerUp}, {"Vehicle", ItemsTypes::Vehicle},
            {"Money", ItemsTypes::Money}, {"HealthKit", ItemsTypes::HealthKit}, {"BodyArmor", ItemsTypes::BodyArmor});
// Shares the table registered above, so reflection and JSON spell a value the same way.
ENGINE_JSON_ENUM(ItemsTypes, "ItemsTypes", engine::reflect::EnumNames<ItemsTypes>::names);
ENGINE_ENUM(WeaponNameList, {"SuperKick", WeaponNameList::SuperKick}, {"Ability", WeaponNameList::Ability},
            {"Any", WeaponNameList::Any}, {"None", WeaponNameList::None}, {"Pistol", WeaponNameList::Pistol},
            {"Rifle", WeaponNameList::Rifle}, {"Shotgun", WeaponNameList::Shotgun}, {"Bat", WeaponNameList::Bat},
            {"GrenadeLauncher", WeaponNameList::GrenadeLauncher}, {"RocketLauncher", WeaponNameList::RocketLauncher},
            {"LaserGun", WeaponNameList::LaserGun});
ENGINE_JSON_ENUM(WeaponNameList, "WeaponNameList", engine::reflect::EnumNames<WeaponNameList>::names);

namespace {
// A new game deletes the profile value of every weapon name, which an older save
// used to record the weapons owned.
[[maybe_unused]] const bool weaponNamesCleared = [] {
  std::vector<std::string> names;
  // Takes the whole table, including entries such as Any and None that name no particular weapon.
  for (const auto& [name, weapon] : engine::reflect::EnumNames<WeaponNameList>::names) names.push_back(name);
  // The migration of an older save pays for the weapons that save owned.
  SyncStoredData::Sources src = SyncStoredData::GetSources();
  // Copied, not moved, because the same list is moved into BaseProfile further down.
  src.weaponNames = names;
  src.ownsOldWeapon = &PlayerStoreProfile::GetOldWeapon;
  // The sources were read first and are set back whole, so the fields not assigned here keep their
  // values.
  SyncStoredData::SetSources(std::move(src));
  BaseProfile::AddNewGameNames("WeaponNameList", std::move(names));
  return true;
}();
}  // namespace

// Lists the fields of the nested struct, which GameItem registers below as one field.
void ShopVariables::Reflect(engine::reflect::FieldList<ShopVariables>& t) {
  t.Field("price", &ShopVariables::price);
  t.Field("gemPrice", &ShopVariables::gemPrice);
  t.Field("PerStackAmount", &ShopVariables::PerStackAmount);
}

ENGINE_REFLECT(GameItem, engine::Behaviour) {
  t.Field("ID", &GameItem::ID);
  t.Field("Type", &GameItem::Type);
  t.Field("ShopVariables", &GameItem::ShopVariables);
}
