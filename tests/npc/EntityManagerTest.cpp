/*
 * Tests how entities move between living and killed, what the hero earns for a kill, and how often
 * a disturbance raises an alarm. The fixture puts the managers on one object, registers a hero as
 * the player and records each player kill event. Entities enter the registry through
 * Initialization and leave the living through Kill, which goes by way of OnHit like a real shot.
 * The registry is reached through a static Instance and is not made by the fixture, so handlers
 * added to its events have to be removed again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/HitEntity.h"
#include "engine/object/World.h"
#include "engine/time/Time.h"
#include "npc/EntityManager.h"
#include "player/FactionsManager.h"
#include "player/LevelManager.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatsManager.h"
#include "quests/GameEventManager.h"
#include "tests/combat/HeroDouble.h"
#include "tests/player/TempPrefs.h"

namespace {

using Hero = HeroDouble<>;

class EntityManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* services = w.CreateObject("Services");
    services->AddComponent<GameEventManager>();
    factions = services->AddComponent<FactionsManager>();
    factions->NpcRelationsList.push_back({Faction::Civilian, Faction::Police, Relations::Friendly});
    auto* facade = services->AddComponent<PlayerInteractionsManager>();
    values = services->AddComponent<PlayerInfoManager>();
    services->AddComponent<LevelManager>();
    hero = w.CreateObject("Hero")->AddComponent<Hero>();
    hero->Faction = Faction::Player;
    hero->Initialization(true);
    facade->SetPlayer(hero, hero);
    killsId = EntityManager::Instance().PlayerKillEvent.Add([this](HitEntity* e) { kills.push_back(e); });
  }
  // The handler captures this fixture, so left in place it would be called on a destroyed object
  // by a later test's kill.
  void TearDown() override { EntityManager::Instance().PlayerKillEvent.Remove(killsId); }

  HitEntity* Npc(Faction f, float experience = 100) {
    auto* e = w.CreateObject("Npc")->AddComponent<HitEntity>();
    e->Faction = f;
    e->ExperienceForAKill = experience;
    e->Initialization(true);
    return e;
  }
  void Kill(HitEntity* victim, HitEntity* killer) {
    // The damage is meant to be far more than the entity's health, so one hit is enough. A null
    // killer stands for a death that is nobody's doing.
    victim->OnHit(DamageType::Bullet, killer, 1000, {0, 0, 0}, {0, 0, 0}, 0);
  }

  // Declared before the world, so it is destroyed after it, and components that are torn down with
  // the world still find the temporary preferences.
  testing_support::TempPrefs prefs;
  engine::World w;
  FactionsManager* factions = nullptr;
  PlayerInfoManager* values = nullptr;
  Hero* hero = nullptr;
  std::vector<HitEntity*> kills;
  int killsId = 0;
};

TEST_F(EntityManagerTest, EntitiesMoveBetweenLivingAndKilled) {
  EntityManager& registry = EntityManager::Instance();
  HitEntity* npc = Npc(Faction::Gang);
  EXPECT_TRUE(registry.IsLiving(npc));
  Kill(npc, nullptr);
  EXPECT_FALSE(registry.IsLiving(npc));
  EXPECT_TRUE(registry.EntityWasKilled(npc));
  npc->Resurrect();
  EXPECT_TRUE(registry.IsLiving(npc));
  EXPECT_FALSE(registry.EntityWasKilled(npc));
  Kill(npc, nullptr);
  // The second way back to life: a fresh Initialization must clear the killed record just as
  // Resurrect does.
  npc->Initialization(true);
  EXPECT_TRUE(registry.IsLiving(npc));
}

TEST_F(EntityManagerTest, HeroKillPaysTruncatedExperienceOnce) {
  HitEntity* npc = Npc(Faction::Gang, 9.9f);
  Kill(npc, hero);
  // The entity is already dead, so this repeated death must neither pay again nor raise a second
  // event: 9.9 gives 9 once, not 18.
  npc->OnDie();
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::Experience), 9);
  EXPECT_EQ(kills, std::vector<HitEntity*>{npc});
}

TEST_F(EntityManagerTest, FriendlyVictimPaysNothingButStillCountsAsAKill) {
  factions->ChangePlayerRelations(Faction::Civilian, Relations::Friendly);
  HitEntity* civilian = Npc(Faction::Civilian);
  Kill(civilian, hero);
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::Experience), 0);
  EXPECT_EQ(kills, std::vector<HitEntity*>{civilian});
}

TEST_F(EntityManagerTest, KillsByOthersPayNothingAndRaiseNothing) {
  HitEntity* npc = Npc(Faction::Gang);
  // The killer is a registered entity but not the player, and the next victim has no killer at
  // all; neither death may reach the hero's rewards.
  Kill(npc, Npc(Faction::Police));
  HitEntity* fallen = Npc(Faction::Gang);
  Kill(fallen, nullptr);
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::Experience), 0);
  EXPECT_TRUE(kills.empty());
  EXPECT_TRUE(EntityManager::Instance().EntityWasKilled(npc));
}

}  // namespace

namespace {

TEST_F(EntityManagerTest, ADisturberRaisesOneAreaAlarmPerTwoSeconds) {
  engine::Time::Driver::Reset();
  engine::Time::Driver::BeginFrame(0.5f);
  EntityManager& registry = EntityManager::Instance();
  HitEntity* victim = w.CreateObject("Victim")->AddComponent<HitEntity>();
  std::vector<float> ranges;
  const int id = registry.AlarmEvent.Add(
      [&](HitEntity*, HitEntity*, const engine::Vector3&, float range) { ranges.push_back(range); });
  registry.OverallAlarm(nullptr, victim, engine::Vector3(0), 20);
  EXPECT_TRUE(ranges.empty()) << "no alarm without a disturber";
  // Raised at once, which also shows that the call without a disturber did not start the
  // two-second wait.
  registry.OverallAlarm(hero, victim, engine::Vector3(0), 20);
  // Same moment and same disturber, so it is dropped even though the victim and range differ.
  registry.OverallAlarm(hero, nullptr, engine::Vector3(0), 5);
  EXPECT_EQ(ranges, std::vector<float>{20});
  // The clock is now 1.9 s past the alarm, still too early; the next 0.2 s make it 2.1 s, and the
  // range of 5 gets through.
  engine::Time::Driver::BeginFrame(1.9f);
  registry.OverallAlarm(hero, nullptr, engine::Vector3(0), 5);
  EXPECT_EQ(ranges.size(), 1u);
  engine::Time::Driver::BeginFrame(0.2f);
  registry.OverallAlarm(hero, nullptr, engine::Vector3(0), 5);
  EXPECT_EQ(ranges, (std::vector<float>{20, 5}));
  // The handler refers to a local vector, so it has to go before the test returns.
  registry.AlarmEvent.Remove(id);
  engine::Time::Driver::Reset();
}

}  // namespace
