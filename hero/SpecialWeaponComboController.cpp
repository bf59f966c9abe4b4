/*
 * Turns kill combos into timed weapon effects. Start subscribes to one of the combo manager's two
 * events, to the hero's death and to his getting in or out of a vehicle. Each combo event reaches
 * OnCombo, which refuses it or updates the combo meter and starts the effects whose threshold is
 * met. comboAllowed and stopCDTime together form the block: a finisher or DisallowCombo sets both,
 * and Update lifts the block when the time has passed.
 */
#include "hero/SpecialWeaponComboController.h"

#include <string>

#include "combat/Weapon.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "hero/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/death/PlayerDieManager.h"

void SpecialWeaponComboController::ComboEffectTrigger::Reflect(engine::reflect::FieldList<ComboEffectTrigger>& t) {
  t.Field("ComboTriggerMultiplier", &ComboEffectTrigger::ComboTriggerMultiplier);
  t.Field("ComboEffects", &ComboEffectTrigger::ComboEffects);
}

ENGINE_REFLECT(SpecialWeaponComboController, engine::Behaviour) {
  t.Field("DebugLog", &SpecialWeaponComboController::DebugLog);
  t.Field("WeaponDependent", &SpecialWeaponComboController::WeaponDependent);
  t.Field("LinkedWeapon", &SpecialWeaponComboController::LinkedWeapon);
  t.Field("comboEffectTriggers", &SpecialWeaponComboController::comboEffectTriggers);
  t.Field("comboAllowed", &SpecialWeaponComboController::comboAllowed);
  t.Field("stopCDTime", &SpecialWeaponComboController::stopCDTime);
  t.Method("StopAllEffects", &SpecialWeaponComboController::StopAllEffects);
  t.Method("DisallowCombo", &SpecialWeaponComboController::DisallowCombo);
}

namespace {
float Now() { return static_cast<float>(engine::Time::time()); }
}  // namespace

void SpecialWeaponComboController::Start() {
  if (ComboManager* m = ComboManager::Instance()) {
    manager = m;
    // Remembers which event was chosen, so that OnDestroy removes the handler from that one even
    // if WeaponDependent changes later.
    weaponEvent = WeaponDependent;
    auto& event = WeaponDependent ? m->WeaponComboEvent : m->OverallComboEvent;
    comboHandler = event.Add([this](ComboManager::ComboInfo& info) { OnCombo(info); });
  }
  if (WeaponDependent) {
    if (!LinkedWeapon) LinkedWeapon = GetComponent<Weapon>();
    if (!LinkedWeapon) {
      // stopCDTime is not set here, so while it stays 0 Update never lifts this block.
      comboAllowed = false;
      if (DebugLog) engine::log::Error("{}", NoWeaponError);
    }
  }
  if (PlayerDieManager* d = PlayerDieManager::Instance()) {
    deaths = d;
    deathHandler = d->PlayerDiedEvent.Add([this](float t) { OnPlayerDie(t); });
  }
  if (auto* player = dynamic_cast<::Player*>(PlayerInteractionsManager::Player())) {
    hero = player;
    vehicleHandler = player->PlayerGetInOutVehicleEvent.Add([this](bool in) { OnPlayerEnterVehicle(in); });
  }
}

// The handlers capture this object's bare pointer, so they must be gone from events that outlive
// it. A source that Start did not find has an empty reference and is skipped.
void SpecialWeaponComboController::OnDestroy() {
  if (ComboManager* m = manager.Get()) (weaponEvent ? m->WeaponComboEvent : m->OverallComboEvent).Remove(comboHandler);
  if (PlayerDieManager* d = deaths.Get()) d->PlayerDiedEvent.Remove(deathHandler);
  if (::Player* player = hero.Get()) player->PlayerGetInOutVehicleEvent.Remove(vehicleHandler);
}

void SpecialWeaponComboController::OnCombo(ComboManager::ComboInfo& info) {
  ComboManager* m = manager.Get();
  const Weapon* weapon = LinkedWeapon.Get();
  // A refused combo still reaches the meter, with multiplier 0 and no name. Past this check a
  // weapon-dependent controller surely has a weapon, which is why the code below uses it without
  // testing.
  if (!comboAllowed || (WeaponDependent && (!weapon || info.WeaponNameInList != weapon->WeaponNameInList))) {
    if (m) m->UpdateComboMeter(0, "", true);
    return;
  }
  std::string name;
  // The weapon's own name comes first, then the name of its list entry. For the overall combo the
  // entry comes from the event, and None leaves the name empty.
  if (WeaponDependent && !weapon->Name.empty())
    name = weapon->Name;
  else if (const WeaponNameList named = WeaponDependent ? weapon->WeaponNameInList : info.WeaponNameInList;
           named != WeaponNameList::None) {
    if (const char* n = engine::reflect::EnumName(named)) name = n;
  }
  if (DebugLog) engine::log::Info("X{} COMBO with {}!", info.ComboMultiplier, name);
  if (m) m->UpdateComboMeter(info.ComboMultiplier, name, false);
  for (ComboEffectTrigger& trigger : comboEffectTriggers) {
    // Thresholds are minimums, not exact matches: a trigger at 3 is skipped at 2 but fires at 3
    // and again at 4.
    if (trigger.ComboTriggerMultiplier > info.ComboMultiplier) continue;
    for (auto& ref : trigger.ComboEffects) {
      ComboManager::BaseComboEffect* buff = ref.Get();
      if (!buff) continue;
      if (buff->IsFinisher) {
        // Must come before StartEffect below, or the finisher would be stopped along with the
        // rest.
        StopAllEffects();
        stopCDTime = Now() + buff->EffectDuration;
        comboAllowed = false;
      }
      buff->StartEffect(info);
    }
  }
}

void SpecialWeaponComboController::StopAllEffects() {
  for (ComboEffectTrigger& trigger : comboEffectTriggers)
    for (auto& ref : trigger.ComboEffects)
      if (ComboManager::BaseComboEffect* buff = ref.Get()) buff->StopEffect();
}

// A cooldown of 5 asked for at time 12 blocks combos until time 17. A new call replaces the
// earlier end time, even with a sooner one. Running effects are left alone.
void SpecialWeaponComboController::DisallowCombo(float cooldown) {
  comboAllowed = false;
  stopCDTime = Now() + cooldown;
}

void SpecialWeaponComboController::OnPlayerDie(float) { StopAllEffects(); }

// The flag is ignored, so getting in and getting out both stop the effects.
void SpecialWeaponComboController::OnPlayerEnterVehicle(bool) { StopAllEffects(); }

void SpecialWeaponComboController::Update() {
  // A stopCDTime of 0 means that no timed block is running.
  if (stopCDTime == 0 || Now() < stopCDTime) return;
  stopCDTime = 0;
  comboAllowed = true;
  if (ComboManager* m = manager.Get()) {
    m->ResetWeaponCombo();
    m->UpdateComboMeter(0, "", true);
  }
}
