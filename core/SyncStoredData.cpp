#include "core/SyncStoredData.h"

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

ENGINE_REFLECT(SyncStoredData, engine::Behaviour) {
  t.Field("work", &SyncStoredData::work);
  t.Field("VersionKey", &SyncStoredData::VersionKey);
  t.Field("MoneyExchangeRate", &SyncStoredData::MoneyExchangeRate);
  t.Field("ExpExchangeRate", &SyncStoredData::ExpExchangeRate);
  t.Field("debug", &SyncStoredData::debug);
  t.Field("Panel", &SyncStoredData::Panel);
  t.Method("DisablePanel", &SyncStoredData::DisablePanel);
  t.Method("ClearAllPrefs", &SyncStoredData::ClearAllPrefs);
  t.Method("UpdateData", &SyncStoredData::UpdateData);
}

namespace {
SyncStoredData::Sources& Src() {
  static SyncStoredData::Sources s;
  return s;
}
int Read(const std::function<int()>& f) { return f ? f() : 0; }
void Write(const std::function<void(int)>& f, int v, const char* what) {
  if (f) f(v);
  else engine::log::Warning("SyncStoredData: no player values store to write the {} to", what);
}
}  // namespace

void SyncStoredData::SetSources(Sources sources) { Src() = std::move(sources); }
const SyncStoredData::Sources& SyncStoredData::GetSources() { return Src(); }

void SyncStoredData::Awake() { WeaponsNames = Src().weaponNames; }

void SyncStoredData::Start() {
  if (!work) return;
  if (!UserHaventActualVersionKey()) return;
  if (!HaveDataForSave()) {
    // Nothing old to carry over: this save is already of the current format, and
    // must never be taken for an old one once it holds progress.
    AddVersionKey();
    return;
  }
  {
    // The reset and the converted values in one save: a kill between them would
    // lose the old progress and leave nothing to convert at the next start.
    AppPreferences::Transaction whole;
    BaseProfile::ClearBaseProfileWithoutSystemSettings();
    UpdateData();
    whole.Commit();
  }
  // The report shows for a few seconds.
  if (engine::SceneObject* p = Panel.Get()) p->SetActive(true);
  engine::Invoke(this, "DisablePanel", PanelSeconds);
}

bool SyncStoredData::UserHaventActualVersionKey() {
  if (AppPreferences::HasKey(VersionKeyHesh) && AppPreferences::GetString(VersionKeyHesh) == VersionKey) {
    SetDebug("User already have version actual key");
    return false;
  }
  return true;
}

bool SyncStoredData::HaveDataForSave() {
  currentMoney = Read(Src().getMoney);
  currentSP = Read(Src().getUpgradePoints);
  currentExp = Read(Src().getExperience);
  int oldWeapons = 0;
  for (const std::string& name : WeaponsNames)
    if (Src().ownsOldWeapon && Src().ownsOldWeapon(name)) {
      currentMoney += OldWeaponMoney;
      ++oldWeapons;
    }
  // The saves of this game's own earlier builds carry no version key either, but
  // they never recorded weapons the older way: converting one would reset the
  // player's progress and halve his money. Only a save with the older weapon
  // records is the older format.
  if (oldWeapons == 0) return false;
  return currentMoney != 0 || currentExp != 0;
}

void SyncStoredData::ConvertStats() {
  newMoney = static_cast<int>(static_cast<float>(currentMoney) * MoneyExchangeRate);
  newExp = static_cast<int>(static_cast<float>(currentExp) * ExpExchangeRate);
  Write(Src().setMoney, newMoney, "money");
  Write(Src().setExperience, newExp, "experience");
  Write(Src().setUpgradePoints, currentSP, "upgrade points");
}

void SyncStoredData::AddVersionKey() {
  AppPreferences::SetString(VersionKeyHesh, VersionKey);
  AppPreferences::Save();
}

void SyncStoredData::ShowMessage() {
  SetDebug(fmt::format("old money {}, new money {} \n old exp {}, new exp {}", currentMoney, newMoney, currentExp, newExp));
}

void SyncStoredData::DisablePanel() {
  if (engine::SceneObject* p = Panel.Get()) p->SetActive(false);
}

void SyncStoredData::ClearAllPrefs() { BaseProfile::ClearBaseProfileWithoutSystemSettings(); }

void SyncStoredData::UpdateData() {
  ConvertStats();
  AddVersionKey();
  ShowMessage();
}

void SyncStoredData::SetDebug(const std::string& text) {
  if (engine::ui::Text* t = debug.Get()) t->text = text;
  engine::log::Info("{}", text);
}
