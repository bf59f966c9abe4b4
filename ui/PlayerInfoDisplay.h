#pragma once
// The HUD's displays of the player's counted values (money, gems, experience)
// and the level-up button, shown while there are points to spend.
#include <string>

#include "core/IClientEventListener.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "player/PlayerInfoManager.h"

namespace engine::ui {
class Slider;
class Text;
class Button;
}  // namespace engine::ui

class PlayerInfoDisplayBase : public engine::Behaviour {
 public:
  int InfoValue = 0;

  virtual PlayerInfoType GetInfoType() const = 0;
  virtual void Display() = 0;
  void OnChangeValue(int newValue);

  // Listens to the values store for its type and shows the current value.
  void Awake() override;
};

class PlayerExperienceDisplay : public PlayerInfoDisplayBase {
 public:
  engine::Ref<engine::ui::Slider> SliderLink;
  engine::Ref<engine::ui::Text> TextLink;

  PlayerInfoType GetInfoType() const override { return PlayerInfoType::Experience; }
  void Display() override;
};

// Money and gems follow the client event bus (RefeshCoin), not the store.
class PlayerIntInfoDisplay : public PlayerInfoDisplayBase, public IClientEventListener {
 public:
  static constexpr int AdMoney = 500, AdGems = 10;

  engine::Ref<engine::ui::Button> BtnAd;
  PlayerInfoType InfoType = PlayerInfoType::Money;
  engine::Ref<engine::ui::Text> TextLink;
  std::string BeforeText;

  PlayerInfoType GetInfoType() const override { return InfoType; }
  void Display() override;
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnClientEventHandler(ClientEventType type, const std::vector<std::any>& param) override;
  // A rewarded advertisement for 500 money or 10 gems.
  void OfferAd();

 private:
  bool registered_ = false;
};

// The upgrade points left to spend, on the upgrade screen.
class PlayerUpgradePointsDisplay : public PlayerInfoDisplayBase {
 public:
  engine::Ref<engine::ui::Text> TextLink;
  std::string BeforeText;

  PlayerInfoType GetInfoType() const override { return PlayerInfoType::UpgradePoints; }
  void Display() override;
  void OnEnable() override;
};

class LevelUpedButton : public engine::Behaviour {
 public:
  void Awake() override;
  void Activator(int upgradePoints);
};
