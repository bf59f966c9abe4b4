#pragma once
// A runtime with the pool, the factions, the player facade and the shop, a
// hero with upgradeable stats, and a registry that records the area alarms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/HitEntity.h"
#include "combat/HitEntityRegistry.h"
#include "combat/MeleeDamageTrigger.h"
#include "combat/MeleeWeapon.h"
#include "combat/WeaponController.h"
#include "core/PoolManager.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Runtime.h"
#include "player/FactionsManager.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatsManager.h"
#include "quests/GameEventManager.h"
#include "tests/combat/HeroDouble.h"
#include "tests/player/TempPrefs.h"

namespace weapons_test {

using engine::Vector3;

class TestHero : public HeroDouble<> {
 public:
  void SetStat(StatsList stat, float value) {
    for (StatsMas& m : stats.upgradeValues)
      if (m.stat == stat) {
        m.values.assign(6, value);
        return;
      }
    StatsMas m;
    m.stat = stat;
    m.values.assign(6, value);
    stats.upgradeValues.push_back(m);
  }
};

struct Alarm {
  HitEntity* disturber;
  HitEntity* victim;
  Vector3 position;
  float range;
};

class AlarmLog : public HitEntityRegistry {
 public:
  std::vector<Alarm> alarms;
  void Register(HitEntity*) override {}
  void OnDeath(HitEntity*) override {}
  void OverallAlarm(HitEntity* d, HitEntity* v, const Vector3& p, float r) override { alarms.push_back({d, v, p, r}); }
};

class WeaponsFixture : public ::testing::Test {
 protected:
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  AlarmLog registry;
  PlayerInteractionsManager* facade = nullptr;
  ShopManager* shop = nullptr;

  void SetUp() override;
  void TearDown() override { HitEntityRegistry::Install(nullptr); }

  // The hero's object with his hit entity (registered with the facade) and his weapon holder.
  TestHero* MakeHero(const Vector3& at = Vector3(0));
  // A non-hero holder: a plain hit entity of a faction with a weapon holder.
  HitEntity* MakeNpc(const Vector3& at, Faction faction = Faction::Gang);
  // A target with a box collider.
  HitEntity* MakeDummy(const std::string& name, const Vector3& at, Faction faction = Faction::Civilian);
  // Fists under the holder: one swing per state, each with its own trigger.
  MeleeWeapon* MakeMelee(engine::SceneObject* holder, const std::vector<MeleeAttackState>& states, float length,
                         float delay, float damage);
  void Seconds(float s) { rt.StepSeconds(s); }
};

}  // namespace weapons_test
