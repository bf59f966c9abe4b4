#pragma once
// The hero's weapon holder: his weapon slots, the weapon in hand, the attack
// request that his animation carries out, the ammunition text, and the
// equipping of shop weapons into slots, written into the saved loadout.
#include <string>
#include <vector>

#include "combat/AimedWeapon.h"
#include "combat/Weapon.h"
#include "combat/WeaponHolder.h"
#include "combat/WeaponTypes.h"
#include "core/Delegate.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/reflect/Codec.h"

namespace engine {
class AudioSource;
class SceneObject;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine
class GameItem;
class GameItemWeapon;
class HitEntity;
class MeleeWeapon;
class RangedWeapon;

struct AttackTargetParameters {
  ::AttackMethod AttackMethod = ::AttackMethod::None;
  engine::Ref<HitEntity> Victim;
  engine::Vector3 Direction{0, 0, 0};
};

struct WeaponSlot {
  WeaponSlotTypes WeaponSlotType = WeaponSlotTypes::None;
  engine::Ref<engine::SceneObject> WeaponPrefab;  // the template equipped here; null = empty
  engine::Ref<Weapon> WeaponInstance;             // the pooled copy of that template
  engine::Ref<engine::SceneObject> Placeholder;   // on the hero's body
  engine::Ref<GameItem> BuyToUnlock;              // null: always available

  bool Available() const;
  static void Reflect(engine::reflect::FieldList<WeaponSlot>& t);
};

struct WeaponSet {
  std::vector<WeaponSlot> Slots;
  bool Locked = false;

  int Count() const { return static_cast<int>(Slots.size()); }
  bool InRange(int i) const { return i >= 0 && i < Count(); }
  bool SlotIsEmpty(int i) const { return !InRange(i) || !Slots[static_cast<size_t>(i)].WeaponPrefab; }
  engine::SceneObject* WeaponInSlot(int i) const {
    return InRange(i) ? Slots[static_cast<size_t>(i)].WeaponPrefab.Get() : nullptr;
  }
  int FirstSlotOfType(WeaponSlotTypes t) const;
  WeaponSlot* GetFirstSlotOfType(WeaponSlotTypes t);
  WeaponSlot* GetEmptySlotOfType(WeaponSlotTypes t);
  // The first available empty slot of type t or Universal; -1 when none.
  int GetEmptySlotOfTypeInt(WeaponSlotTypes t) const;

  static void Reflect(engine::reflect::FieldList<WeaponSet>& t);
};

class WeaponController : public engine::Behaviour,
                         public WeaponHolder,
                         public AimedWeaponHolder,
                         public RepeatingShooter {
 public:
  // The fists are the weapon whose object has this name.
  static constexpr const char* FistsName = "Fists";
  // The melee slot whose weapon follows the hero's melee upgrades.
  static constexpr int UpgradedMeleeSlot = 1;
  static constexpr const char* HeroObjectName = "Kestrune_CharacterController";

  // Fields, in data order.
  bool DebugLog = false;
  engine::Ref<engine::AudioSource> AudioSource;
  engine::Ref<HitEntity> Owner;
  engine::Ref<engine::ui::Text> AmmoText;
  engine::Ref<engine::ui::Image> WeaponImage;
  std::vector<engine::Ref<::Weapon>> Weapons;
  ::WeaponSet WeaponSet;

  // The stored holder, else the one on the object named HeroObjectName, else the facade's hero's.
  static WeaponController* Instance();

  void OnDestroy() override;
  // The hero's weapon is put away when the game quits, so a gun's cartridge goes back to its saved reserve.
  void OnApplicationQuit() override;

  // Set-up, once per hero set-up, after the locomotion controller.
  void Initialization();
  void Deinitialization();

  ::Weapon* CurrentWeapon() const { return currentWeapon.Get(); }
  int CurrentSlotIndex() const { return currentSlotIndex; }
  const AttackTargetParameters& PendingAttack() const { return attackTargetParameters; }
  float MeleeWeaponDamageMultipler() const { return meleeWeaponDamageMultipler; }

  // Slots.
  void ChooseSlot(int slotIndex);
  void ActivateFists();
  static WeaponSlotTypes GetTargetSlot(const ::Weapon& weapon);
  bool WeaponSlotIsEmpty(int slotIndex) const { return WeaponSet.SlotIsEmpty(slotIndex); }
  // -1 when refused; else the item ID the slot held before (0 for none).
  int EquipWeapon(const GameItemWeapon& item, int slotIndex, bool temporary);
  int EquipWeaponFree(const GameItemWeapon& item, int slotIndex, bool temporary);
  void UnEquipWeapon(int slotIndex);
  void UpdateWeaponSlotPlaceholder(int slotIndex);
  // Every slot whose template is set in data and has no copy yet gets one.
  void InstantiateSlots();
  void LockWeponSet() { WeaponSet.Locked = true; }
  // A weapon kept in hand while its slot was re-equipped goes back to the pool
  // now, and the slot's own copy takes its place.
  void UnlockWeponSet();
  // The next slot that holds a weapon, wrapping; a developer's shortcut through the slots.
  void NextWeapon();

  // Attack requests; they are carried out by AttackWithWeapon.
  void Attack() override;
  void Attack(HitEntity* victim);
  void Attack(const engine::Vector3& direction);
  void AttackWithWeapon() override;
  // RepeatingShooter and AimedWeaponHolder: what the shooting state and the aiming read.
  float CurrentAttackDelay() const override;
  AimedWeapon* CurrentAimedWeapon() const override;
  void MeleeWeaponAttack(int attackState);
  void Aim() {}
  void Hold() override {}
  void Aim(bool on) override {
    if (on)
      Aim();
    else
      Hold();
  }
  bool CurrentWeaponIsRanged() const override;

  void HideWeapon();
  void ShowWeapon();
  void CheckReloadOnWakeUp();
  bool CheckIsThisWeaponControllerWeapon(const ::Weapon* weapon) const { return weapon == currentWeapon.Get(); }
  void UpdatePlayerStats();
  void UpdateAmmoText();
  void UpdateAmmoText(RangedWeapon* weapon);
  void LostCurrentWeapon() {}

  // The older flat weapon list.
  void AddWeaponInList(::Weapon* weapon);
  void RemoveWeaponFromList(::Weapon* weapon);
  void SwitchWeapon(bool right);
  void InitWeapon(int index);
  ::Weapon* GetWeapon(const std::string& name) const;
  bool ActivateWeaponByType(WeaponArchetype archetype);

 private:
  void InitWeapon();
  void DeInitWeapon(::Weapon* weapon);
  void TakeInHand(::Weapon* weapon);
  void OnPerformAttack(::Weapon* weapon);
  void OnInflictDamage(::Weapon* weapon, HitEntity* owner, HitEntity* victim, const engine::Vector3& hitPos,
                       const engine::Vector3& hitVector, float defenceReduction);
  void OnExitToMenu();
  int Equip(const GameItemWeapon& item, int slotIndex, bool temporary);
  bool OwnerIsHero() const;

  engine::Ref<::Weapon> currentWeapon;

 public:
  int currentSlotIndex = 0;  // declared to the registry, so a dump shows the slot in hand

 private:
  int currentWeaponIndex = 0;
  AttackTargetParameters attackTargetParameters;
  float meleeWeaponDamageMultipler = 0;
  bool exitListening_ = false;
};
