#pragma once
// The one-time migration of progress stored by an older version of the game:
// old money (plus 3000 for each old weapon owned) and experience are converted
// by the exchange rates into a fresh profile, and the version text is written
// so it never runs again.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::ui {
class Text;
}

class SyncStoredData : public engine::Behaviour {
 public:
  static constexpr const char* VersionKeyHesh = "VersionKey";
  static constexpr int OldWeaponMoney = 3000;
  static constexpr float PanelSeconds = 5;

  bool work = false;
  std::string VersionKey;
  float MoneyExchangeRate = 1;
  float ExpExchangeRate = 1;
  engine::Ref<engine::ui::Text> debug;
  engine::Ref<engine::SceneObject> Panel;

  int currentMoney = 0, currentSP = 0, currentExp = 0, newMoney = 0, newExp = 0;
  std::vector<std::string> WeaponsNames;

  // What the migration reads and writes of the player values store and the
  // saved loadout; their subsystems provide it.
  struct Sources {
    std::function<int()> getMoney, getUpgradePoints, getExperience;
    std::function<void(int)> setMoney, setUpgradePoints, setExperience;
    std::function<bool(const std::string& weaponName)> ownsOldWeapon;
    std::vector<std::string> weaponNames;
  };
  static void SetSources(Sources sources);
  // What is set now, so that each provider can fill in its own part.
  static const Sources& GetSources();

  void Awake() override;
  void Start() override;

  bool UserHaventActualVersionKey();
  bool HaveDataForSave();
  void ConvertStats();
  void AddVersionKey();
  void ShowMessage();
  void DisablePanel();
  void ClearAllPrefs();
  void UpdateData();

 private:
  void SetDebug(const std::string& text);
};
