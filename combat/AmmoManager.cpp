/*
 * Keeps the hero's ammunition containers in step with the shop's owned counts and with the
 * ammunition text of the weapon in hand. Containers are gathered from the child objects once, on
 * the first call that needs them, and missing ones are created as further children. Adding
 * ammunition changes the container first and then writes to the shop, while updating reads the
 * shop's count back into the container.
 */
#include "combat/AmmoManager.h"

#include "combat/RangedWeapon.h"
#include "combat/WeaponController.h"
#include "economy/ShopManager.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "player/CharacterStat.h"

ENGINE_REFLECT(JointAmmoContainer, engine::Behaviour) {
  t.Field("GameItemAmmo", &JointAmmoContainer::GameItemAmmo);
  t.Field("ammoCount", &JointAmmoContainer::ammoCount);
}
ENGINE_REFLECT(EnergyAmmoContainer, JointAmmoContainer) { t.Field("IsPlayer", &EnergyAmmoContainer::IsPlayer); }
ENGINE_REFLECT(AmmoManager, engine::Behaviour) {}

AmmoTypes JointAmmoContainer::Type() const {
  const ::GameItemAmmo* item = GameItemAmmo.Get();
  return item ? item->AmmoType : AmmoTypes::None;
}

void JointAmmoContainer::SaveAmmo() {
  const ::GameItemAmmo* item = GameItemAmmo.Get();
  ShopManager* shop = ShopManager::Instance();
  if (!item || !shop) return;
  shop->SetBIValue(item->ID, ammoCount, item->ShopVariables.gemPrice);
}

void JointAmmoContainer::UpdateAmmo() {
  const ::GameItemAmmo* item = GameItemAmmo.Get();
  ShopManager* shop = ShopManager::Instance();
  if (item && shop) {
    const int stored = shop->GetBIValue(item->ID, item->ShopVariables.gemPrice);
    // With a stored count of 0, a container holding 25 keeps its 25, but one holding 20 drops to
    // 0. A stored count other than 0 replaces the container's.
    if (!(stored == 0 && ammoCount > KeptWithoutStoredCount)) ammoCount = stored;
  }
  if (WeaponController* hero = WeaponController::Instance())
    if (auto* ranged = dynamic_cast<RangedWeapon*>(hero->CurrentWeapon()))
      if (ranged->AmmoContainer.Get() == this) hero->UpdateAmmoText(ranged);
}

int EnergyAmmoContainer::GetAmmoCount() const {
  // The fraction is cut off, so a stamina of 37.9 counts as 37. Until the stat is set, the plain
  // count is used.
  if (IsPlayer && stamina) return static_cast<int>(stamina->Current);
  return ammoCount;
}

namespace {
engine::Ref<AmmoManager> registered;
}

AmmoManager* AmmoManager::Instance() {
  // The search below lets callers reach the manager before its Awake has run; without a world the
  // result is null.
  if (AmmoManager* m = registered.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  registered.Reset(engine::World::Get().FindObjectOfType<AmmoManager>());
  return registered.Get();
}

void AmmoManager::Awake() {
  if (!registered) registered.Reset(this);
}

void AmmoManager::OnDestroy() {
  // Only the registered manager clears the entry, so destroying a second one leaves the first in
  // place.
  if (registered.Get() == this) registered.Reset();
}

void AmmoManager::Init() {
  if (inited) return;
  // Set before the loop, so that a call back into Init while the containers update can't gather
  // them twice.
  inited = true;
  std::vector<JointAmmoContainer*> found;
  gameObject()->GetComponentsInChildren<JointAmmoContainer>(found, true);
  for (JointAmmoContainer* c : found) {
    ammoContainers.emplace_back(c);
    c->UpdateAmmo();
  }
}

JointAmmoContainer* AmmoManager::GetContainer(AmmoTypes type) {
  Init();
  for (const auto& ref : ammoContainers)
    if (JointAmmoContainer* c = ref.Get())
      if (c->Type() == type) return c;
  return nullptr;
}

void AmmoManager::CreateContainer(::GameItemAmmo* item) {
  Init();
  // GetContainer returns the first match for a kind, so a second container of the same kind would
  // never be found by it.
  if (!item || GetContainer(item->AmmoType)) return;
  engine::SceneObject* o = engine::World::Get().CreateObject(AmmoTypeName(item->AmmoType));
  o->transform()->SetParent(transform(), false);
  auto* c = o->AddComponent<JointAmmoContainer>();
  c->GameItemAmmo = item;
  c->ammoCount = item->ShopVariables.PerStackAmount;
  ammoContainers.emplace_back(c);
}

void AmmoManager::AddContainer(::GameItemAmmo* item) {
  Init();
  if (!item) return;
  for (const auto& ref : ammoContainers)
    if (JointAmmoContainer* c = ref.Get())
      if (c->GameItemAmmo && c->GameItemAmmo->ID == item->ID) {
        c->ammoCount += item->ShopVariables.PerStackAmount;
        c->SaveAmmo();
        return;
      }
  // A newly created container already starts with one stack, so it is only saved here and not
  // topped up.
  CreateContainer(item);
  if (JointAmmoContainer* c = GetContainer(item->AmmoType)) c->SaveAmmo();
}

void AmmoManager::AddAmmo(AmmoTypes type) {
  Init();
  if (type == AmmoTypes::None) return;
  if (JointAmmoContainer* c = GetContainer(type)) {
    if (c->GameItemAmmo) c->ammoCount += c->GameItemAmmo->ShopVariables.PerStackAmount;
    c->SaveAmmo();
  }
  RefreshHeroText(type);
}

void AmmoManager::UpdateAmmo(AmmoTypes type) {
  // GetContainer runs Init, so the first call gathers the containers before the look-up.
  if (JointAmmoContainer* c = GetContainer(type)) c->UpdateAmmo();
}

void AmmoManager::RefreshHeroText(AmmoTypes type) {
  if (WeaponController* hero = WeaponController::Instance())
    if (auto* ranged = dynamic_cast<RangedWeapon*>(hero->CurrentWeapon()))
      if (ranged->AmmoType == type) hero->UpdateAmmoText(ranged);
}
