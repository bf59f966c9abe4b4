#pragma once
// The hero's body armor: a second health bar that absorbs hits, refilled from
// stock when it breaks.
#include "engine/object/Behaviour.h"
#include "player/CharacterStat.h"

class BodyArmorManager : public engine::Behaviour {
 public:
  CharacterStat BodyArmor{"BodyArmor", 100, 0};

  // The registered manager, else the first found in the scene; null when there is none.
  static BodyArmorManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  // Changes the armor within 0..Max; an armor used up is replaced by one from
  // stock, when one is owned, and the bar is full again.
  void Change(float amount);

 private:
  bool UseOneFromStock();
};
