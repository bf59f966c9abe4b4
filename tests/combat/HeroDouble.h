#pragma once
// The smallest hero for tests: a hit entity (or a test's own entity class)
// that the player facade can hand out as the controlled hero.
#include "combat/HitEntity.h"
#include "player/PlayerCharacter.h"
#include "player/StatsManager.h"

template <class Base = HitEntity>
class HeroDouble : public Base, public PlayerCharacter {
 public:
  StatsManager stats;
  void AddHealth(float amount) override { this->Health.Change(amount); }
  StatsManager& Stats() override { return stats; }
  void UpdateStats() override {}
};
