#pragma once
// The stat-upgrade screen: spends the hero's upgrade points on stat levels,
// limited by the hero's level, and switches between its pages.
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/reflect/Codec.h"
#include "player/StatsList.h"

namespace engine::ui {
class Image;
class Slider;
}  // namespace engine::ui

class UpgradeElement;

struct UpgradePanel {
  std::string name;
  PanelsList type = PanelsList::none;
  engine::Ref<engine::SceneObject> OnState;
  engine::Ref<engine::SceneObject> OffState;

  static void Reflect(engine::reflect::FieldList<UpgradePanel>& t);
};

class UpgradeManager : public engine::Behaviour {
 public:
  std::vector<UpgradePanel> Panels;
  // Entry k: the hero level needed to raise a stat from level k; empty: no limit.
  std::vector<int> LevelPerStatLevel;

  // The first manager created, or the first found by a search of the scene.
  static UpgradeManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  void Upgrade(UpgradeElement* element);
  void UpgradeStat(UpgradeElement* element) { Upgrade(element); }
  bool EnoughLevelForStatUping(const UpgradeElement* element) const;
  void SwitchBackground(PanelsList panel);

 private:
  static inline engine::Ref<UpgradeManager> instance_;
};

// One upgrade button: raises its stat and shows the stat's level on a bar.
class UpgradeElement : public engine::Behaviour {
 public:
  PanelsList panel = PanelsList::none;
  StatsList stat = StatsList::none;
  engine::Ref<engine::ui::Image> ButtonImage;
  engine::Ref<engine::ui::Slider> progressBar;

  void Start() override;
  void OnEnable() override;

  void Upgrade();
  void SwitchButton();
  // White while the hero's level allows the next level, faded otherwise.
  void UpdateButtonImage();
};
