/*
 * Keeps the armor bar and trades one owned armor item for a full bar when it runs out. Change
 * applies the amount, and UseOneFromStock lowers the shop's count and tells the displays. Instance
 * serves the object registered in Awake and searches the world only when there is none.
 */
#include "economy/BodyArmorManager.h"

#include "economy/PickUpManager.h"
#include "economy/PlayerEquipmentItemDisplay.h"
#include "economy/ShopManager.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

namespace {
engine::Ref<BodyArmorManager> registered;
}

ENGINE_REFLECT(BodyArmorManager, engine::Behaviour) { t.Field("BodyArmor", &BodyArmorManager::BodyArmor); }

BodyArmorManager* BodyArmorManager::Instance() {
  if (BodyArmorManager* b = registered.Get()) return b;
  if (!engine::World::Exists()) return nullptr;
  if (auto* found = engine::World::Get().FindObjectOfType<BodyArmorManager>()) registered.Reset(found);
  return registered.Get();
}

void BodyArmorManager::Awake() { registered.Reset(this); }

void BodyArmorManager::OnDestroy() {
  // Another manager may have registered since; its registration must survive this one's end.
  if (registered.Get() == this) registered.Reset();
}

void BodyArmorManager::Change(float amount) {
  BodyArmor.Change(amount);
  // The stock is touched only at zero: a bar of 20 hit by -50 is empty, then one item refills it.
  if (BodyArmor.Current <= 0 && UseOneFromStock()) BodyArmor.Change(BodyArmor.Max);
}

bool BodyArmorManager::UseOneFromStock() {
  PickUpManager* pickups = PickUpManager::Instance();
  ShopManager* shop = ShopManager::Instance();
  GameItem* armor = pickups ? pickups->BodyArmorGameItem.Get() : nullptr;
  if (!armor || !shop) return false;
  // The same flag must choose the table for both the read and the write of the count.
  const bool inGems = armor->ShopVariables.gemPrice;
  const int count = shop->GetBIValue(armor->ID, inGems);
  if (count <= 0) return false;
  shop->SetBIValue(armor->ID, count - 1, inGems);
  PlayerEquipmentItemDisplay::CallEvent(armor, count - 1);
  return true;
}
