#pragma once
// On a special weapon: follows the weapon's (or the overall) kill combo and,
// at the thresholds of its triggers, starts their buffs. A finisher buff ends
// every other buff of the weapon and blocks its combos for its duration.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/reflect/Codec.h"
#include "hero/ComboManager.h"

class Player;
class PlayerDieManager;
class Weapon;

class SpecialWeaponComboController : public engine::Behaviour {
 public:
  struct ComboEffectTrigger {
    int ComboTriggerMultiplier = 0;  // the multiplier from which it fires
    std::vector<engine::Ref<ComboManager::BaseComboEffect>> ComboEffects;
    static void Reflect(engine::reflect::FieldList<ComboEffectTrigger>& t);
  };

  static constexpr const char* NoWeaponError = "Не выставленно комбо-оружие! Комбо заблокированно!";

  // Fields, in data order.
  bool DebugLog = false;
  bool WeaponDependent = true;
  engine::Ref<Weapon> LinkedWeapon;
  std::vector<ComboEffectTrigger> comboEffectTriggers;
  bool comboAllowed = true;
  float stopCDTime = 0;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OnCombo(ComboManager::ComboInfo& info);
  void StopAllEffects();
  void DisallowCombo(float cooldown);
  void OnPlayerDie(float deathTime);
  void OnPlayerEnterVehicle(bool isIn);

 private:
  engine::Ref<ComboManager> manager;
  engine::Ref<PlayerDieManager> deaths;
  engine::Ref<::Player> hero;
  int comboHandler = 0, deathHandler = 0, vehicleHandler = 0;
  bool weaponEvent = true;
};
