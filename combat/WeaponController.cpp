/*
 * Keeps a character's weapon slots and the one weapon in hand, and turns attack requests into
 * attacks, damage, sounds and HUD changes. Equipping records the item in the loadout and fetches a
 * pooled copy for the slot; choosing the slot then activates that copy and subscribes to its
 * events. The Attack overloads only store a request, AttackWithWeapon passes it to the weapon, and
 * the weapon answers through OnPerformAttack and OnInflictDamage. The slots and the flat Weapons
 * list share currentWeapon, so a copy must leave the hand before it goes back to the pool.
 */
#include "combat/WeaponController.h"

#include "camera/Effects/EffectManager.h"
#include "camera/Effects/FireKick.h"
#include "combat/HitEntity.h"
#include "combat/MeleeWeapon.h"
#include "combat/RangedWeapon.h"
#include "combat/WeaponManager.h"
#include "core/ExitToMenu.h"
#include "core/PoolManager.h"
#include "economy/GameItemWeapon.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatsManager.h"

ENGINE_ENUM(AttackMethod, {"None", AttackMethod::None}, {"Attack", AttackMethod::Attack},
            {"AttackByDirection", AttackMethod::AttackByDirection}, {"AttackEntity", AttackMethod::AttackEntity});

// WeaponInstance is registered too, so a slot can arrive with a ready copy; InstantiateSlots
// leaves such a slot alone.
void WeaponSlot::Reflect(engine::reflect::FieldList<WeaponSlot>& t) {
  t.Field("WeaponSlotType", &WeaponSlot::WeaponSlotType);
  t.Field("WeaponPrefab", &WeaponSlot::WeaponPrefab);
  t.Field("WeaponInstance", &WeaponSlot::WeaponInstance);
  t.Field("Placeholder", &WeaponSlot::Placeholder);
  t.Field("BuyToUnlock", &WeaponSlot::BuyToUnlock);
}

void WeaponSet::Reflect(engine::reflect::FieldList<WeaponSet>& t) {
  t.Field("Slots", &WeaponSet::Slots);
  t.Field("Locked", &WeaponSet::Locked);
}

ENGINE_REFLECT(WeaponController, engine::Behaviour) {
  t.Field("DebugLog", &WeaponController::DebugLog);
  t.Field("AudioSource", &WeaponController::AudioSource);
  t.Field("Owner", &WeaponController::Owner);
  t.Field("AmmoText", &WeaponController::AmmoText);
  t.Field("WeaponImage", &WeaponController::WeaponImage);
  t.Field("Weapons", &WeaponController::Weapons);
  t.Field("WeaponSet", &WeaponController::WeaponSet);
  t.Field("currentSlotIndex", &WeaponController::currentSlotIndex);
  t.Method("ChooseSlot", &WeaponController::ChooseSlot);
  t.Method("ActivateFists", &WeaponController::ActivateFists);
  t.Method("NextWeapon", &WeaponController::NextWeapon);
  t.Method("AttackWithWeapon", &WeaponController::AttackWithWeapon);
  t.Method("MeleeWeaponAttack", &WeaponController::MeleeWeaponAttack);
  t.Method("HideWeapon", &WeaponController::HideWeapon);
  t.Method("ShowWeapon", &WeaponController::ShowWeapon);
}

// ---------------------------------------------------------------- slots

bool WeaponSlot::Available() const {
  // A slot with no item to buy is open from the start. One that needs an item stays closed while
  // there is no shop to confirm the purchase.
  const GameItem* item = BuyToUnlock.Get();
  if (!item) return true;
  ShopManager* shop = ShopManager::Instance();
  return shop && shop->BoughtAlredy(*item);
}

int WeaponSet::FirstSlotOfType(WeaponSlotTypes t) const {
  for (int i = 0; i < Count(); ++i)
    if (Slots[static_cast<size_t>(i)].WeaponSlotType == t) return i;
  return -1;
}

// The pointer refers into the Slots vector, so it must not be kept across anything that adds or
// removes slots.
WeaponSlot* WeaponSet::GetFirstSlotOfType(WeaponSlotTypes t) {
  const int i = FirstSlotOfType(t);
  return i < 0 ? nullptr : &Slots[static_cast<size_t>(i)];
}

// Matches the exact type only, ignoring both Universal slots and whether the slot is unlocked;
// GetEmptySlotOfTypeInt considers both.
WeaponSlot* WeaponSet::GetEmptySlotOfType(WeaponSlotTypes t) {
  for (WeaponSlot& s : Slots)
    if (s.WeaponSlotType == t && !s.WeaponPrefab) return &s;
  return nullptr;
}

int WeaponSet::GetEmptySlotOfTypeInt(WeaponSlotTypes t) const {
  for (int i = 0; i < Count(); ++i) {
    const WeaponSlot& s = Slots[static_cast<size_t>(i)];
    // The lowest matching index wins, with no preference for the exact type. For Main, a filled
    // Main slot at 1 is passed over and an open, empty Universal slot at 2 is returned.
    if ((s.WeaponSlotType == t || s.WeaponSlotType == WeaponSlotTypes::Universal) && s.Available() && !s.WeaponPrefab)
      return i;
  }
  return -1;
}

// ---------------------------------------------------------------- set-up

namespace {
engine::Ref<WeaponController> storedInstance;
}

WeaponController* WeaponController::Instance() {
  // Only a successful search is remembered; after a miss the next call goes through the whole
  // search again.
  if (WeaponController* c = storedInstance.Get()) return c;
  // This check has to precede World::Get, since callers may ask while no world exists.
  if (!engine::World::Exists()) return nullptr;
  if (engine::SceneObject* hero = engine::World::Get().Find(HeroObjectName))
    storedInstance.Reset(hero->GetComponent<WeaponController>());
  // Scenes name the hero's object as they like: the facade's hero is the same one.
  if (!storedInstance)
    if (auto* hero = dynamic_cast<engine::Component*>(PlayerInteractionsManager::Player()))
      storedInstance.Reset(hero->GetComponent<WeaponController>());
  return storedInstance.Get();
}

void WeaponController::Initialization() {
  ActivateFists();
  if (!Owner) Owner = GetComponent<HitEntity>();
  if (!Owner) engine::log::Error("Can't find owner!");
  if (OwnerIsHero() && !AmmoText) engine::log::Error("AmmoText is not set");
  // Any earlier request is dropped, so AttackWithWeapon only logs a warning until one of the
  // Attack overloads is called.
  attackTargetParameters.AttackMethod = AttackMethod::None;
  // The flag keeps a repeated Initialization from adding the same listener twice, and tells
  // OnDestroy whether there is one to remove.
  if (!exitListening_) {
    ExitToMenu::Add(ExitToMenu::Listener(this, &WeaponController::OnExitToMenu));
    exitListening_ = true;
  }
}

void WeaponController::OnDestroy() {
  // The listener is identified by object and method, so an equal one is built here to take it off.
  // Left in place, it would point to a destroyed controller.
  if (exitListening_) ExitToMenu::Remove(ExitToMenu::Listener(this, &WeaponController::OnExitToMenu));
  // Another controller may be the stored one, and its entry must survive the destruction of this
  // one.
  if (storedInstance.Get() == this) storedInstance.Reset();
}

void WeaponController::OnExitToMenu() {
  // Only the controlled hero's holder puts its weapon away.
  if (OwnerIsHero()) Deinitialization();
}

void WeaponController::OnApplicationQuit() {
  if (OwnerIsHero()) Deinitialization();
}

void WeaponController::Deinitialization() {
  // Unlike DeInitWeapon, this leaves the events connected, the object active and currentWeapon
  // set.
  if (::Weapon* w = currentWeapon.Get()) w->DeInit();
}

bool WeaponController::OwnerIsHero() const { return ::Weapon::HeroOf(Owner.Get()) != nullptr; }

// ---------------------------------------------------------------- in hand

void WeaponController::TakeInHand(::Weapon* weapon) {
  // The old weapon is merely overwritten, so callers run DeInitWeapon on it first. A null weapon
  // is allowed and leaves the hand empty.
  currentWeapon = weapon;
  InitWeapon();
}

void WeaponController::InitWeapon() {
  ::Weapon* weapon = currentWeapon.Get();
  if (!weapon) return;
  if (engine::ui::Image* hud = WeaponImage.Get()) {
    hud->sprite = weapon->image;
    // A weapon without a picture leaves an empty frame rather than a white box.
    hud->SetEnabled(weapon->image != nullptr);
  }
  // Slot copies are kept inactive until chosen, so the object is switched on before anything else
  // is done with it.
  weapon->gameObject()->SetActive(true);
  // Set-up comes before Init so that defaults such as AttackDelay are in place when the weapon is
  // made ready.
  weapon->EnsureSetUp();
  weapon->Init();
  // Assignment replaces the previous listener, so running InitWeapon again on the same weapon does
  // not double its damage. The lambdas capture this controller, and DeInitWeapon disconnects these
  // two.
  weapon->PerformAttackEvent = [this](::Weapon* w) { OnPerformAttack(w); };
  weapon->InflictDamageEvent = [this](::Weapon* w, HitEntity* owner, HitEntity* victim, const engine::Vector3& pos,
                                      const engine::Vector3& vec,
                                      float reduction) { OnInflictDamage(w, owner, victim, pos, vec, reduction); };
  auto* ranged = dynamic_cast<RangedWeapon*>(weapon);
  // The ammo counter and recharge sound are for ranged weapons without an energy cost. Melee
  // weapons, and ranged ones with a cost of, say, 5, take the other branch and hide the counter.
  if (ranged && ranged->EnergyCost == 0) {
    ranged->AmmoChangedEvent = [this](::Weapon* w) { UpdateAmmoText(dynamic_cast<RangedWeapon*>(w)); };
    ranged->RechargeStartedEvent = [this](::Weapon* w) {
      if (auto* r = dynamic_cast<RangedWeapon*>(w)) r->PlayRechargeSound(AudioSource.Get());
    };
    if (engine::ui::Text* text = AmmoText.Get()) text->SetEnabled(true);
    UpdateAmmoText(ranged);
  } else if (engine::ui::Text* text = AmmoText.Get()) {
    text->SetEnabled(false);
  }
}

// Puts a weapon away but does not touch currentWeapon; the caller must reset or replace it.
void WeaponController::DeInitWeapon(::Weapon* weapon) {
  if (!weapon) return;
  // The events are cut before DeInit, so nothing the weapon does while being put away reaches this
  // controller.
  weapon->PerformAttackEvent = nullptr;
  weapon->InflictDamageEvent = nullptr;
  weapon->DeInit();
  if (engine::ui::Text* text = AmmoText.Get()) text->SetEnabled(false);
  weapon->gameObject()->SetActive(false);
}

void WeaponController::ChooseSlot(int slotIndex) {
  // An index in range may still name a slot without a copy; choosing it empties the hand.
  if (WeaponSet.Locked || !WeaponSet.InRange(slotIndex)) return;
  DeInitWeapon(currentWeapon.Get());
  TakeInHand(WeaponSet.Slots[static_cast<size_t>(slotIndex)].WeaponInstance.Get());
  currentSlotIndex = slotIndex;
}

void WeaponController::NextWeapon() {
  const int n = WeaponSet.Count();
  // The search starts after the current slot and ends on it: with 4 slots and current 2 it tries
  // 3, 0, 1, 2. With no slots the loop body never runs, so there is no division by zero.
  for (int step = 1; step <= n; ++step) {
    const int i = (currentSlotIndex + step) % n;
    if (WeaponSet.Slots[static_cast<size_t>(i)].WeaponInstance) {
      ChooseSlot(i);
      return;
    }
  }
}

void WeaponController::ActivateFists() {
  if (WeaponSet.Locked) {
    // The locked weapon stays in hand; it is only taken up again if the HUD lost it.
    if (::Weapon* w = currentWeapon.Get())
      if (!w->gameObject()->activeSelf()) InitWeapon();
    return;
  }
  DeInitWeapon(currentWeapon.Get());
  // Cleared before the search, so a set without a slot of type None leaves the hand empty.
  // currentSlotIndex is kept, and NextWeapon continues from the slot last chosen.
  currentWeapon.Reset();
  const int fists = WeaponSet.FirstSlotOfType(WeaponSlotTypes::None);
  if (fists >= 0) TakeInHand(WeaponSet.Slots[static_cast<size_t>(fists)].WeaponInstance.Get());
}

WeaponSlotTypes WeaponController::GetTargetSlot(const ::Weapon& weapon) {
  switch (weapon.Type) {
    case WeaponTypes::None:
      return WeaponSlotTypes::None;
    case WeaponTypes::Melee:
      return WeaponSlotTypes::Melee;
    case WeaponTypes::Pistol:
    case WeaponTypes::SMG:
      return WeaponSlotTypes::Additional;
    case WeaponTypes::Rifle:
    case WeaponTypes::Shotgun:
      return WeaponSlotTypes::Main;
    case WeaponTypes::Heavy:
      return WeaponSlotTypes::Heavy;
  }
  // Reached only by a value outside the cases above, which is then sent to a Universal slot.
  return WeaponSlotTypes::Universal;
}

// ---------------------------------------------------------------- equipping

int WeaponController::EquipWeapon(const GameItemWeapon& item, int slotIndex, bool temporary) {
  // The lock is tested here and not in Equip, because EquipWeaponFree shares Equip and works on a
  // locked set as well.
  if (WeaponSet.Locked) return -1;
  return Equip(item, slotIndex, temporary);
}

int WeaponController::EquipWeaponFree(const GameItemWeapon& item, int slotIndex, bool temporary) {
  // Tested before the shop is touched, so a bad index does not grant the item.
  if (!WeaponSet.InRange(slotIndex)) return -1;
  if (ShopManager* shop = ShopManager::Instance()) {
    const bool gems = item.ShopVariables.gemPrice;
    const int owned = shop->GetBIValue(item.ID, gems);
    // Ownership is raised to at least one without adding to it: 0 becomes 1, and 3 stays 3. The
    // same gems flag is used for reading and writing, so both reach the same record.
    shop->SetBIValue(item.ID, owned > 0 ? owned : 1, gems);  // written through at once
  }
  return Equip(item, slotIndex, temporary);
}

// Returns the item ID the slot held before, 0 if the loadout had no entry for it, or -1 if the
// index is refused.
int WeaponController::Equip(const GameItemWeapon& item, int slotIndex, bool temporary) {
  // Below 0 as well: a negative index would name a slot that does not exist.
  if (!WeaponSet.InRange(slotIndex)) return -1;
  const std::string key = Loadout::KeyFromWeaponSlot(slotIndex);
  // The slot's old copy is about to go back to the pool, so the hand changes to fists first. On a
  // locked set ActivateFists keeps the held weapon instead.
  if (slotIndex == currentSlotIndex) ActivateFists();
  auto& weapons = PlayerStoreProfile::CurrentLoadout.Weapons;
  // The old ID must be read before the assignment below overwrites it; find also tells a missing
  // entry from a stored one.
  const auto found = weapons.find(key);
  const int previous = found == weapons.end() ? 0 : found->second;
  weapons[key] = item.ID;
  WeaponSlot& slot = WeaponSet.Slots[static_cast<size_t>(slotIndex)];
  // The template has to be in the slot before the next call, which builds the new copy from it.
  slot.WeaponPrefab = item.Weapon;
  UpdateWeaponSlotPlaceholder(slotIndex);
  // This is the new copy, or null if the template gave no weapon. IsFiniteAmmo is written either
  // way, since a pooled copy can carry the value of its previous use.
  if (::Weapon* w = slot.WeaponInstance.Get()) {
    // A temporary gun fires without touching its reserve.
    if (auto* ranged = dynamic_cast<RangedWeapon*>(w)) ranged->IsFiniteAmmo = !temporary;
    // A fresh melee copy does not have the hero's upgrades yet, so they are applied again.
    if (dynamic_cast<MeleeWeapon*>(w)) UpdatePlayerStats();
  }
  // A temporary weapon changes the loadout in memory but does not trigger a save here.
  if (!temporary) PlayerStoreProfile::SaveLoadout();
  return previous;
}

void WeaponController::UnEquipWeapon(int slotIndex) {
  if (WeaponSet.Locked || !WeaponSet.InRange(slotIndex)) return;
  if (slotIndex == currentSlotIndex) ActivateFists();
  // An ID of 0 marks an empty slot, the same value Equip reports for a slot without an entry.
  PlayerStoreProfile::CurrentLoadout.Weapons[Loadout::KeyFromWeaponSlot(slotIndex)] = 0;
  WeaponSlot& slot = WeaponSet.Slots[static_cast<size_t>(slotIndex)];
  slot.WeaponPrefab.Reset();
  if (::Weapon* w = slot.WeaponInstance.Get()) {
    // ActivateFists may have just taken this very copy up again, when the slot being emptied is
    // the fists' own. It must leave the hand before it is pooled.
    if (w == currentWeapon.Get()) currentWeapon.Reset();
    PoolManager::Instance()->ReturnToPool(w->gameObject());
  }
  slot.WeaponInstance.Reset();
  PlayerStoreProfile::SaveLoadout();
}

void WeaponController::UnlockWeponSet() {
  WeaponSet.Locked = false;
  ::Weapon* inHand = currentWeapon.Get();
  if (!inHand) return;
  // A held weapon that belongs to a slot or to the flat list stays in hand. Any other is a
  // leftover, such as a copy whose slot was refilled while the set was locked.
  for (const WeaponSlot& slot : WeaponSet.Slots)
    if (slot.WeaponInstance.Get() == inHand) return;
  for (const auto& w : Weapons)
    if (w.Get() == inHand) return;
  // The local pointer carries the weapon through these steps: disconnect it, clear the hand, then
  // pool it. Afterwards the slot last chosen supplies the replacement.
  DeInitWeapon(inHand);
  currentWeapon.Reset();
  PoolManager::Instance()->ReturnToPool(inHand->gameObject());
  if (WeaponSet.InRange(currentSlotIndex))
    TakeInHand(WeaponSet.Slots[static_cast<size_t>(currentSlotIndex)].WeaponInstance.Get());
}

void WeaponController::InstantiateSlots() {
  for (int i = 0; i < WeaponSet.Count(); ++i) {
    const WeaponSlot& slot = WeaponSet.Slots[static_cast<size_t>(i)];
    // Slots that already have a copy are skipped, so calling this again only fills the gaps.
    if (slot.WeaponPrefab && !slot.WeaponInstance) UpdateWeaponSlotPlaceholder(i);
  }
}

// Brings a slot's copy in line with its template: the old copy is removed first, then a new one is
// fetched. Without a template the slot ends up empty.
void WeaponController::UpdateWeaponSlotPlaceholder(int slotIndex) {
  if (!WeaponSet.InRange(slotIndex)) return;
  WeaponSlot& slot = WeaponSet.Slots[static_cast<size_t>(slotIndex)];
  PoolManager* pool = PoolManager::Instance();
  if (::Weapon* old = slot.WeaponInstance.Get()) {
    // A locked set keeps its weapon in hand: the copy in hand stays out of the pool.
    if (old == currentWeapon.Get() && WeaponSet.Locked) {
      // Only the slot's reference is dropped. The weapon lives on in currentWeapon until
      // UnlockWeponSet finds that no slot owns it and pools it.
      slot.WeaponInstance.Reset();
    } else {
      if (old == currentWeapon.Get()) currentWeapon.Reset();
      pool->ReturnToPool(old->gameObject());
      slot.WeaponInstance.Reset();
    }
  }
  const engine::SceneObject* prefab = slot.WeaponPrefab.Get();
  if (!prefab) return;
  engine::SceneObject* copy = pool->GetFromPool(prefab);
  auto* weapon = copy ? copy->GetComponent<::Weapon>() : nullptr;
  if (!weapon) {
    engine::log::Error("WeaponController: the template \"{}\" of weapon slot {} has no weapon", prefab->name,
                       slotIndex);
    // The useless copy goes back to the pool and the slot stays empty, which callers see as a null
    // WeaponInstance.
    if (copy) pool->ReturnToPool(copy);
    return;
  }
  engine::Transform* t = copy->transform();
  if (engine::SceneObject* holder = slot.Placeholder.Get()) t->SetParent(holder->transform(), false);
  // Done after parenting because these values are relative to the parent. A reused copy may still
  // have an old offset, and the reset places it exactly on the holder.
  t->SetLocalPosition(engine::Vector3(0, 0, 0));
  t->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  t->SetLocalScale(engine::Vector3(1, 1, 1));
  slot.WeaponInstance = weapon;
  // It shows only when chosen.
  copy->SetActive(false);
}

// ---------------------------------------------------------------- attacks

void WeaponController::Attack() {
  // Only records the request; nothing is fired until AttackWithWeapon runs. With an empty hand the
  // earlier request is left as it was.
  if (!currentWeapon) return;
  attackTargetParameters.AttackMethod = AttackMethod::Attack;
}

void WeaponController::Attack(HitEntity* victim) {
  if (!currentWeapon) return;
  attackTargetParameters.AttackMethod = AttackMethod::AttackEntity;
  // Only the field that belongs to the stored method is read later, so a Direction left from an
  // earlier request does no harm.
  attackTargetParameters.Victim = victim;
}

void WeaponController::Attack(const engine::Vector3& direction) {
  if (!currentWeapon) return;
  attackTargetParameters.AttackMethod = AttackMethod::AttackByDirection;
  attackTargetParameters.Direction = direction;
}

// Acts on the weapon in hand now, which may not be the one held when the request was made.
// Cooldown is not tested at this point.
void WeaponController::AttackWithWeapon() {
  ::Weapon* weapon = currentWeapon.Get();
  if (!weapon) return;
  // The request stays: every later call repeats it until another replaces it.
  switch (attackTargetParameters.AttackMethod) {
    case AttackMethod::Attack:
      weapon->Attack(Owner.Get());
      break;
    case AttackMethod::AttackByDirection:
      weapon->Attack(Owner.Get(), attackTargetParameters.Direction);
      break;
    case AttackMethod::AttackEntity:
      weapon->Attack(Owner.Get(), attackTargetParameters.Victim.Get());
      break;
    case AttackMethod::None:
      engine::log::Warning("Unsupported attack method!");
      break;
  }
}

void WeaponController::MeleeWeaponAttack(int attackState) {
  if (auto* melee = dynamic_cast<MeleeWeapon*>(currentWeapon.Get())) melee->MeleeAttack(attackState);
}

bool WeaponController::CurrentWeaponIsRanged() const {
  return dynamic_cast<const RangedWeapon*>(currentWeapon.Get()) != nullptr;
}

float WeaponController::CurrentAttackDelay() const {
  const ::Weapon* w = currentWeapon.Get();
  return w ? w->AttackDelay : 0;
}

// The cast goes through RangedWeapon, so a melee weapon or an empty hand gives null.
AimedWeapon* WeaponController::CurrentAimedWeapon() const { return dynamic_cast<RangedWeapon*>(currentWeapon.Get()); }

void WeaponController::OnPerformAttack(::Weapon* weapon) {
  weapon->PlayAttackSound(AudioSource.Get());
  auto* ranged = dynamic_cast<RangedWeapon*>(weapon);
  // The attack sound above is for every weapon; muzzle effects and camera kick need a ranged one.
  // The muzzle effect appears for any owner, the kick only for the hero.
  if (!ranged) return;
  if (engine::Transform* muzzle = ranged->MuzzleTransform())
    if (auto* effects = Game::Weapons::WeaponManager::Instance()) effects->StartShootSFX(muzzle, ranged->ShotSfx);
  if (OwnerIsHero())
    if (auto* cameraEffects = Game::Character::CameraEffects::EffectManager::Instance()) {
      auto* kick = cameraEffects->Create<Game::Character::CameraEffects::FireKick>();
      // The angle is set before Play so that the kick starts with this weapon's strength.
      kick->KickAngle = ranged->FireKickPower;
      kick->Play();
    }
}

void WeaponController::OnInflictDamage(::Weapon* weapon, HitEntity* owner, HitEntity* victim,
                                       const engine::Vector3& hitPos, const engine::Vector3& hitVector,
                                       float defenceReduction) {
  // A hit that found no entity deals no damage and ends here.
  if (!victim) return;
  const bool heroMelee = OwnerIsHero() && weapon->Archetype == WeaponArchetype::Melee;
  // The multiplier applies only to the hero's melee weapons: Damage 10 with a multiplier of 1.5
  // gives 15, while a gun or another character's knife stays at 10.
  const float damage = weapon->Damage * (heroMelee ? meleeWeaponDamageMultipler : 1.f);
  victim->OnHit(weapon->WeaponDamageType, owner, damage, hitPos, hitVector, defenceReduction);
}

// ---------------------------------------------------------------- hero's values

void WeaponController::UpdatePlayerStats() {
  PlayerCharacter* hero = ::Weapon::HeroOf(Owner.Get());
  // For any other owner the multiplier keeps its present value.
  if (!hero) return;
  meleeWeaponDamageMultipler = hero->Stats().GetPlayerStat(StatsList::MeleeWeaponDamage);
  // Only the weapon in this one slot receives the upgrades directly. An empty slot or a weapon
  // that is not melee fails the cast and is skipped.
  if (WeaponSet.InRange(UpgradedMeleeSlot))
    if (auto* melee = dynamic_cast<MeleeWeapon*>(WeaponSet.Slots[UpgradedMeleeSlot].WeaponInstance.Get()))
      melee->UpdateStats(hero->Stats());
}

void WeaponController::UpdateAmmoText() {
  if (auto* ranged = dynamic_cast<RangedWeapon*>(currentWeapon.Get())) UpdateAmmoText(ranged);
}

void WeaponController::UpdateAmmoText(RangedWeapon* weapon) {
  engine::ui::Text* text = AmmoText.Get();
  // The weapon can be null because the ammo event passes on the result of a cast. Other
  // characters' weapons must not write over the hero's counter.
  if (!weapon || !text || !OwnerIsHero()) return;
  text->text = weapon->AmmoCountText();
}

void WeaponController::HideWeapon() {
  // Only the object is switched off; currentWeapon and the events stay, so ShowWeapon can bring it
  // back without InitWeapon.
  if (::Weapon* w = currentWeapon.Get()) w->gameObject()->SetActive(false);
}

void WeaponController::ShowWeapon() {
  if (::Weapon* w = currentWeapon.Get()) w->gameObject()->SetActive(true);
}

void WeaponController::CheckReloadOnWakeUp() {
  // An empty cartridge is refilled by going straight to the end of the recharge, without starting
  // one.
  if (auto* ranged = dynamic_cast<RangedWeapon*>(currentWeapon.Get()))
    if (ranged->IsCartridgeEmpty()) ranged->RechargeFinish();
}

// ---------------------------------------------------------------- the flat list

void WeaponController::AddWeaponInList(::Weapon* weapon) {
  if (!weapon) return;
  // A duplicate would make SwitchWeapon stop twice on the same weapon, and RemoveWeaponFromList
  // erases just one entry.
  for (const auto& w : Weapons)
    if (w.Get() == weapon) return;
  Weapons.emplace_back(weapon);
}

void WeaponController::RemoveWeaponFromList(::Weapon* weapon) {
  for (size_t i = 0; i < Weapons.size(); ++i)
    if (Weapons[i].Get() == weapon) {
      // The switch to melee happens while the list is still whole, because it searches that list.
      // With a single weapon left it does nothing.
      ActivateWeaponByType(WeaponArchetype::Melee);
      Weapons.erase(Weapons.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void WeaponController::SwitchWeapon(bool right) {
  const int n = static_cast<int>(Weapons.size());
  if (n <= 1) return;
  currentWeaponIndex += right ? 1 : -1;
  // Only the lower end is wrapped here: with 3 weapons, left from 0 gives -1 and then 2. Going
  // right from 2 gives 3, which InitWeapon folds back to 0.
  if (currentWeaponIndex < 0) currentWeaponIndex += n;
  InitWeapon(currentWeaponIndex);
}

void WeaponController::InitWeapon(int index) {
  const int n = static_cast<int>(Weapons.size());
  if (n == 0) return;
  DeInitWeapon(currentWeapon.Get());
  // The remainder keeps the sign of index in C++, so n is added before the second one: for -1 and
  // 3 weapons, -1 becomes 2.
  currentWeaponIndex = ((index % n) + n) % n;
  TakeInHand(Weapons[static_cast<size_t>(currentWeaponIndex)].Get());
}

::Weapon* WeaponController::GetWeapon(const std::string& name) const {
  // The name compared is that of the scene object, not the weapon's own Name field.
  for (const auto& w : Weapons)
    if (w && w->gameObject()->name == name) return w.Get();
  // An unknown name yields the first weapon in the list, so a result does not prove that the name
  // was found.
  return Weapons.empty() ? nullptr : Weapons.front().Get();
}

// Takes the first suitable weapon in list order and returns true. If none fits, or there are fewer
// than two weapons, the hand stays as it is.
bool WeaponController::ActivateWeaponByType(WeaponArchetype archetype) {
  if (Weapons.size() <= 1) return false;
  for (size_t i = 0; i < Weapons.size(); ++i) {
    ::Weapon* w = Weapons[i].Get();
    if (!w || w->Archetype != archetype) continue;
    if (archetype == WeaponArchetype::Ranged) {
      auto* ranged = dynamic_cast<RangedWeapon*>(w);
      // A gun without ammo is passed over and the search goes on, so an empty gun at 0 and a
      // loaded one at 1 lead to 1.
      if (!ranged || ranged->AmmoCount() <= 0) continue;
    }
    InitWeapon(static_cast<int>(i));
    return true;
  }
  return false;
}
