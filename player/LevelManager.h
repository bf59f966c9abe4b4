#pragma once
// Turns experience into levels on a geometric curve and raises the level-up.
#include "core/Multicast.h"
#include "engine/object/Behaviour.h"

class LevelManager : public engine::Behaviour {
 public:
  int ExpForFirstLevel = 1000;
  float PercenOfExpForNextLevel = 0.1f;
  int ExpForNextLevel = 0;
  // Everyone interested in a level-up: the HUD's button, the combo meter...
  Multicast<> OnLevelUpAction;

  // The registered manager, or null.
  static LevelManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  // Adds experience (the VIP bonus only on this first addition) and levels up
  // as often as it reaches the threshold, carrying the rest over.
  void AddExperience(int exp, bool useVIPmult);
  void LevelUp();
  int CalculateExpForLvl(int lvl, int exp) const;
};
