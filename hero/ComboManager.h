#pragma once
// Kill combos. Each kill by the hero within MaxTimeBetweenKills of the one
// before raises two multipliers: the overall one (any weapon) and the weapon
// one (the same weapon as the kill before), announced through two events. The
// combo meter (panel, caption, time-left slider) is shown by the listeners and
// emptied here when the time runs out.
#include <string>

#include "combat/HitEntity.h"
#include "core/Multicast.h"
#include "economy/GameItem.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "hero/BaseBuff.h"

namespace engine {
class SceneObject;
namespace ui {
class Slider;
class Text;
}  // namespace ui
}  // namespace engine
class Player;
class WeaponController;

class ComboManager : public engine::Behaviour {
 public:
  // One running combo, owned by the manager and handed to every listener.
  struct ComboInfo {
    WeaponNameList WeaponNameInList = WeaponNameList::None;
    int ComboMultiplier = 0;
    engine::Ref<HitEntity> LastVictim;
  };
  using ComboDelegate = Multicast<ComboInfo&>;

  // A buff that a combo starts: its stacks may follow the multiplier, and a
  // finisher ends the weapon's other buffs and blocks its combos for a while.
  class BaseComboEffect : public BaseBuff {
   public:
    bool MultAsStackCount = false;
    bool IsFinisher = false;

    using BaseBuff::StartEffect;
    using BaseBuff::StopEffect;
    virtual void StartEffect(ComboInfo& info);
    virtual void StopEffect(ComboInfo& info);
  };

  static constexpr const char* MissingMeterMessage =
      "Some components of ComboManager was NOT be seted. It's may cause some problems.";
  // The pedestrian count's share of the window: 90 / count seconds.
  static constexpr int AutoWindowSeconds = 90;

  // Fields, in data order.
  bool DebugLog = false;
  float MaxTimeBetweenKills = 3;
  bool AutoCalculateMaxTime = true;  // stored as "AutoСalculateMaxTime" (a Cyrillic Es)
  float AutoCalculateMult = 1;
  engine::Ref<engine::SceneObject> ComboPanel;
  engine::Ref<engine::ui::Text> ComboMeterText;
  engine::Ref<engine::ui::Slider> ComboMeterSlider;
  float ComboMeterUpdateCooldown = 0.01f;

  ComboDelegate OverallComboEvent;
  ComboDelegate WeaponComboEvent;

  // The scene's manager, looked up when not yet known; null when there is none.
  static ComboManager* Instance();
  // The window for a pedestrian count: factor x (90 / count) in whole seconds, 0 for no count.
  static float CalculatedMaxTime(int pedestrians, float mult);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The entity registry's kill handler.
  void ComboCount(HitEntity* enemy);
  void UpdateComboMeter(int comboMult, const std::string& weaponName, bool turnOff);
  void ResetWeaponCombo();
  void ResetOverallCombo();
  void ResetAllCombos();
  // The death manager's handler.
  void OnPlayerDie(float deathTime);

  ComboInfo& WeaponComboInfo() { return weaponComboInfo; }
  ComboInfo& OverallComboInfo() { return overallComboInfo; }
  float KillingDellay() const;
  float TimeLeft() const;
  float WindowInUse() const { return maxTimeBetweenKills; }

 private:
  bool MeterComplete() const;
  void ShowMeter(bool on);

  engine::Ref<::Player> player;
  engine::Ref<::WeaponController> weaponController;
  WeaponNameList previousWeapon = WeaponNameList::None;
  float maxTimeBetweenKills = 3;
  float previousKillTime = 0;
  float previousComboMeterUpdateTime = 0;
  int overallComboMultiplier = 0;
  ComboInfo weaponComboInfo;
  ComboInfo overallComboInfo;
  int killHandler = 0, deathHandler = 0;
};

// Holds a scene's buff objects under the combo manager.
class CombosPlaceholder : public engine::Behaviour {
 public:
  void Start() override;
};
