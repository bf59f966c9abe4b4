/*
 * Counts chains of kills made within a time window and announces them to listeners. Start
 * subscribes ComboCount to the kill event and settles the window; ComboCount then updates the
 * overall and the weapon counters and passes them out through the events. Update clears both once
 * the window has passed and drives the time-left slider, and the hero's death clears them at once.
 * Combo effects hook in through BaseComboEffect, which can turn a combo's multiplier into a stack
 * count before the buff starts.
 */
#include "hero/ComboManager.h"

#include <algorithm>

#include "combat/Weapon.h"
#include "combat/WeaponController.h"
#include "combat/WorldBodies.h"
#include "core/QualityManager.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "hero/Player.h"
#include "npc/EntityManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/death/PlayerDieManager.h"

ENGINE_REFLECT(ComboManager, engine::Behaviour) {
  t.Field("DebugLog", &ComboManager::DebugLog);
  t.Field("MaxTimeBetweenKills", &ComboManager::MaxTimeBetweenKills);
  t.Field("Auto\u0421alculateMaxTime", &ComboManager::AutoCalculateMaxTime);
  t.Field("AutoCalculateMult", &ComboManager::AutoCalculateMult);
  t.Field("ComboPanel", &ComboManager::ComboPanel);
  t.Field("ComboMeterText", &ComboManager::ComboMeterText);
  t.Field("ComboMeterSlider", &ComboManager::ComboMeterSlider);
  t.Field("ComboMeterUpdateCooldown", &ComboManager::ComboMeterUpdateCooldown);
  t.Method("ResetAllCombos", &ComboManager::ResetAllCombos);
}

ENGINE_REFLECT(CombosPlaceholder, engine::Behaviour) {}

namespace {
engine::Ref<ComboManager> instance;
// Remembers whose event was joined, so OnDestroy leaves that same one and skips the step if it is
// gone.
engine::Ref<PlayerDieManager> deathSource;

float Now() { return static_cast<float>(engine::Time::time()); }

const char* WeaponName(WeaponNameList w) {
  const char* name = engine::reflect::EnumName(w);
  return name ? name : "None";
}
}  // namespace

ComboManager* ComboManager::Instance() {
  if (ComboManager* m = instance.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  if (auto* found = engine::World::Get().FindObjectOfType<ComboManager>()) instance.Reset(found);
  return instance.Get();
}

float ComboManager::CalculatedMaxTime(int pedestrians, float mult) {
  // Integer division drops the fraction: 40 pedestrians give 90 / 40 = 2 seconds, and a factor of
  // 1.5 makes that 3. More than 90 pedestrians give 0, and the check keeps a count of 0 from
  // dividing.
  const int window = pedestrians > 0 ? AutoWindowSeconds / pedestrians : 0;
  return mult * static_cast<float>(window);
}

void ComboManager::Awake() {
  if (!instance) instance.Reset(this);
}

void ComboManager::Start() {
  if (DebugLog) engine::log::Info("Combo manager started");
  killHandler = EntityManager::Instance().PlayerKillEvent.Add([this](HitEntity* enemy) { ComboCount(enemy); });
  if (PlayerDieManager* deaths = PlayerDieManager::Instance()) {
    deathSource = deaths;
    deathHandler = deaths->PlayerDiedEvent.Add([this](float t) { OnPlayerDie(t); });
  }
  player = dynamic_cast<::Player*>(PlayerInteractionsManager::Player());
  if (::Player* hero = player.Get()) weaponController = hero->GetWeaponController();
  if (AutoCalculateMaxTime) {
    // The computed window replaces the configured one in the public field too. The counting reads
    // the private copy, so changing MaxTimeBetweenKills after Start has no effect on it.
    maxTimeBetweenKills =
        CalculatedMaxTime(Game::GlobalComponent::Quality::QualityManager::CountPedestrians(), AutoCalculateMult);
    MaxTimeBetweenKills = maxTimeBetweenKills;
  } else {
    maxTimeBetweenKills = MaxTimeBetweenKills;
  }
  // ShowMeter follows the three references unchecked, so it has to come after this test.
  if (MeterComplete())
    ShowMeter(false);
  else
    engine::log::Warning("{}", MissingMeterMessage);
}

void ComboManager::OnDestroy() {
  EntityManager::Instance().PlayerKillEvent.Remove(killHandler);
  if (PlayerDieManager* deaths = deathSource.Get()) deaths->PlayerDiedEvent.Remove(deathHandler);
  if (instance.Get() == this) instance.Reset();
}

void ComboManager::ComboCount(HitEntity* enemy) {
  if (!enemy) return;
  // A wrecked car is no kill of a combo.
  if (enemy->GetComponentInParent<VehicleBody>()) return;
  const float now = Now();
  WeaponNameList weapon = WeaponNameList::None;
  // After a reset no weapon is on record, so the next kill counts however long ago the last one
  // was.
  if (now - previousKillTime <= maxTimeBetweenKills || previousWeapon == WeaponNameList::None) {
    // An ability credited with the kill goes before the weapon in hand, which is asked for only
    // when the victim names none.
    weapon = enemy->KilledByAbillity;
    if (weapon == WeaponNameList::None) {
      if (!weaponController) {
        if (::Player* hero = player.Get()) weaponController = hero->GetWeaponController();
      }
      if (WeaponController* weapons = weaponController.Get())
        if (Weapon* inHand = weapons->CurrentWeapon()) weapon = inHand->WeaponNameInList;
    }
    ++overallComboMultiplier;
    overallComboInfo.ComboMultiplier += 1;
    overallComboInfo.WeaponNameInList = weapon;
    overallComboInfo.LastVictim = enemy;
    // Must run before previousWeapon is overwritten below. Kills with A, A, B take the overall
    // count through 1, 2, 3 and this one through 1, 2, 1.
    weaponComboInfo.ComboMultiplier = previousWeapon == weapon ? weaponComboInfo.ComboMultiplier + 1 : 1;
    weaponComboInfo.WeaponNameInList = weapon;
    weaponComboInfo.LastVictim = enemy;
  }
  // Stored before the events, so a listener that asks TimeLeft sees the full window, and one that
  // resets the combo is not overruled afterwards.
  previousKillTime = now;
  previousWeapon = weapon;
  OverallComboEvent(overallComboInfo);
  const PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance();
  // In a vehicle the weapon count still goes up, but its listeners are not told.
  if (!(facade && facade->sitInVehicle)) WeaponComboEvent(weaponComboInfo);
  if (DebugLog) {
    const std::string& name = enemy->gameObject()->name;
    engine::log::Info("{} killed. X{} overallCOMBO by {}", name, overallComboInfo.ComboMultiplier, WeaponName(weapon));
    engine::log::Info("{} killed. X{} weaponCOMBO by {}", name, weaponComboInfo.ComboMultiplier, WeaponName(weapon));
  }
}

void ComboManager::Update() {
  const float now = Now();
  if (now - previousKillTime > maxTimeBetweenKills) ResetAllCombos();
  const float left = TimeLeft();
  // A previousKillTime of 0 stands for no pending kill, so this branch runs once per expired
  // combo.
  if (left <= 0.001f && previousKillTime != 0) {
    UpdateComboMeter(0, "", true);
    previousKillTime = 0;
  }
  if (engine::ui::Slider* slider = ComboMeterSlider.Get())
    if (slider->gameObject()->activeInHierarchy())
      // A window of 0 leaves nothing to show, not 0/0.
      slider->SetValue(maxTimeBetweenKills > 0 ? left / maxTimeBetweenKills : 0.0f);
}

bool ComboManager::MeterComplete() const { return ComboPanel && ComboMeterText && ComboMeterSlider; }

void ComboManager::ShowMeter(bool on) {
  ComboPanel->SetActive(on);
  ComboMeterText->gameObject()->SetActive(on);
  ComboMeterSlider->gameObject()->SetActive(on);
}

void ComboManager::UpdateComboMeter(int comboMult, const std::string& weaponName, bool turnOff) {
  if (!MeterComplete()) return;
  if (DebugLog) engine::log::Info("Обновляю стату на экране.");
  const float now = Now();
  if (turnOff) {
    ShowMeter(false);
    ComboMeterText->text.clear();
  } else {
    // Limits showing but not hiding. Both stamp the time, so the wait also counts from the last
    // hide; a refused call leaves the stamp as it was.
    if (now - previousComboMeterUpdateTime < ComboMeterUpdateCooldown) return;
    ShowMeter(true);
    // A kill by a weapon without a name (the fists, a blast) is a combo of its own, not "with None".
    ComboMeterText->text = "X" + std::to_string(comboMult) + " COMBO";
    if (!weaponName.empty()) ComboMeterText->text += " with " + weaponName;
  }
  previousComboMeterUpdateTime = now;
}

void ComboManager::ResetWeaponCombo() {
  previousWeapon = WeaponNameList::None;
  weaponComboInfo.WeaponNameInList = WeaponNameList::None;
  weaponComboInfo.ComboMultiplier = 0;
}

void ComboManager::ResetOverallCombo() {
  // Forgetting the weapon here too means that the next kill with a named weapon restarts the
  // weapon count at 1.
  previousWeapon = WeaponNameList::None;
  overallComboInfo.WeaponNameInList = WeaponNameList::None;
  overallComboMultiplier = 0;
  overallComboInfo.ComboMultiplier = 0;
}

// Raises no event, so listeners do not hear of the reset from this call.
void ComboManager::ResetAllCombos() {
  UpdateComboMeter(0, "", true);
  ResetWeaponCombo();
  ResetOverallCombo();
}

void ComboManager::OnPlayerDie(float) { ResetAllCombos(); }

float ComboManager::KillingDellay() const { return Now() - previousKillTime; }

float ComboManager::TimeLeft() const { return std::max(0.0f, previousKillTime + maxTimeBetweenKills - Now()); }

void ComboManager::BaseComboEffect::StartEffect(ComboInfo& info) {
  // Set before StartEffect() so that the buff starts with the multiplier as its stacks; without
  // the option currStacks is left as it was.
  if (MultAsStackCount) currStacks = info.ComboMultiplier;
  StartEffect();
}

void ComboManager::BaseComboEffect::StopEffect(ComboInfo&) { StopEffect(); }

void CombosPlaceholder::Start() {
  if (ComboManager* manager = ComboManager::Instance()) transform()->SetParent(manager->transform());
}

ENGINE_REFLECT_AS(ComboManager::BaseComboEffect, BaseBuff, "BaseComboEffect") {
  t.Field("MultAsStackCount", &ComboManager::BaseComboEffect::MultAsStackCount);
  t.Field("IsFinisher", &ComboManager::BaseComboEffect::IsFinisher);
}
