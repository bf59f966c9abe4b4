/*
 * Checks how a hit turns into lost health, and what may step in on the way: defence, immortality,
 * body armor and the health kit. The fixture builds the services in a bare world without a frame
 * loop, and the tests call OnHit, Die or Resurrect and read the result at once. A hit is first
 * reduced by the defence for its type, then offered to the armor if the victim is the hero, and
 * only the rest reaches health. Deaths travel through the event hub to a recording sink, and stock
 * changes through the equipment display's listeners.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/HitEntity.h"
#include "combat/HitEntityRegistry.h"
#include "economy/BodyArmorManager.h"
#include "economy/PickUpManager.h"
#include "economy/PlayerEquipmentItemDisplay.h"
#include "economy/ShopManager.h"
#include "engine/object/World.h"
#include "engine/reflect/Codec.h"
#include "player/FactionsManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatsManager.h"
#include "quests/GameEventManager.h"
#include "tests/combat/HeroDouble.h"
#include "tests/player/TempPrefs.h"

namespace {

const engine::Vector3 kZero{0, 0, 0};

// An entity that records the hit effects it is asked to show.
class Dummy : public HitEntity {
 public:
  int effects = 0;
  void SpecifficEffect(const engine::Vector3&) override { ++effects; }
};

using Hero = HeroDouble<Dummy>;

// Records kill reports as the quest side of the hub.
class KillSink : public IEvent {
 public:
  // Filled together, so the same index in both lists belongs to one kill.
  std::vector<HitEntity*> victims, killers;
  void NpcKilledEvent(const engine::Vector3&, Faction, HitEntity* victim, HitEntity* killer) override {
    victims.push_back(victim);
    killers.push_back(killer);
  }
  void GetLevelEvent(int) override {}
};

class HitEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* services = w.CreateObject("Services");
    hub = services->AddComponent<GameEventManager>();
    services->AddComponent<FactionsManager>();
    facade = services->AddComponent<PlayerInteractionsManager>();
    shop = services->AddComponent<ShopManager>();
    pickups = services->AddComponent<PickUpManager>();
    armor = services->AddComponent<BodyArmorManager>();
    kit = w.CreateObject("HealthKit")->AddComponent<GameItem>();
    kit->ID = 20;
    vest = w.CreateObject("BodyArmor")->AddComponent<GameItem>();
    vest->ID = 21;
    // The vest's stock is read and written with true as the last argument in these tests, the
    // kit's with false.
    vest->ShopVariables.gemPrice = true;
    pickups->HealthKitGameItem = kit;
    pickups->BodyArmorGameItem = vest;
    hub->AddQuestReceiver(&sink, services);
  }

  Dummy* MakeDummy(const char* name = "Dummy") {
    auto* d = w.CreateObject(name)->AddComponent<Dummy>();
    d->Initialization(true);
    return d;
  }
  Hero* MakeHero() {
    auto* h = w.CreateObject("Hero")->AddComponent<Hero>();
    h->Faction = Faction::Player;
    h->Initialization(true);
    // The same object serves as both entity and player. This registration sets the hero apart from
    // a plain dummy, and the armor and kit tests depend on it.
    facade->SetPlayer(h, h);
    return h;
  }
  // Position and direction don't matter to the callers, so both are zero; reduction is the
  // attacker's piercing share.
  void Hit(HitEntity* e, DamageType type, float damage, float reduction = 0, HitEntity* owner = nullptr) {
    e->OnHit(type, owner, damage, kZero, kZero, reduction);
  }

  // First in the list so that it outlives the world and all the services in it.
  testing_support::TempPrefs prefs;
  engine::World w;
  KillSink sink;
  GameEventManager* hub = nullptr;
  PlayerInteractionsManager* facade = nullptr;
  ShopManager* shop = nullptr;
  PickUpManager* pickups = nullptr;
  BodyArmorManager* armor = nullptr;
  GameItem* kit = nullptr;
  GameItem* vest = nullptr;
};

struct DefenceCase {
  const char* name;
  float bulletDefence;
  DamageType type;
  // Taken off the defence share, not off the damage.
  float reduction;
  float expectedLoss;
};

class DefenceShare : public HitEntityTest, public ::testing::WithParamInterface<DefenceCase> {};

// The loss is damage times (1 - share), where the share is defence less piercing and never below
// zero. With 0.5 and 0.2 the share is 0.3, and 40 becomes 28. With 0.5 and 0.6 the share stops at
// 0 and the full 40 goes through, with no bonus on top.
TEST_P(DefenceShare, RemovesTheShareLessThePiercing) {
  const DefenceCase& c = GetParam();
  Dummy* d = MakeDummy();
  // Zero means no entry at all, so the last row covers a lookup in an empty table.
  if (c.bulletDefence > 0) d->Defence.SetValue(DamageType::Bullet, c.bulletDefence);
  Hit(d, c.type, 40, c.reduction);
  EXPECT_FLOAT_EQ(d->Health.Current, 100 - c.expectedLoss);
  EXPECT_FLOAT_EQ(d->LastDamage, c.expectedLoss);
}

INSTANTIATE_TEST_SUITE_P(Cases, DefenceShare,
                         ::testing::Values(DefenceCase{"HalfDefence", 0.5f, DamageType::Bullet, 0, 20},
                                           DefenceCase{"PiercingTakesOffTheShare", 0.5f, DamageType::Bullet, 0.2f, 28},
                                           DefenceCase{"PiercingAboveTheShareGivesFullDamage", 0.5f, DamageType::Bullet,
                                                       0.6f, 40},
                                           DefenceCase{"OtherTypeTakesFullDamage", 0.5f, DamageType::Explosion, 0, 40},
                                           DefenceCase{"EmptyTableTakesFullDamage", 0, DamageType::Bullet, 0, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HitEntityTest, DefenceIsClampedToOneSoCombinedTablesNeverHeal) {
  Dummy* d = MakeDummy();
  Defence a, b;
  a.SetValue(DamageType::Bullet, 0.7f);
  b.SetValue(DamageType::Bullet, 0.6f);
  d->Defence = a + b;
  // Lowered first because at full health the cap would hide any healing. An unclamped 1.3 would
  // turn the hit of 40 into a gain of 12, ending at 62.
  d->Health.Change(-50);
  ASSERT_FLOAT_EQ(d->Defence.GetValue(DamageType::Bullet), 1.3f) << "the table itself keeps the sum";
  Hit(d, DamageType::Bullet, 40);
  EXPECT_FLOAT_EQ(d->Health.Current, 50) << "all damage removed, none turned into health";
  EXPECT_FLOAT_EQ(d->LastDamage, 0);
}

// Immortality comes in after the bookkeeping: owner, type, direction and effect are still
// recorded, while health and both events are left out.
TEST_F(HitEntityTest, ImmortalRecordsAndShowsButChangesNothing) {
  Dummy* d = MakeDummy();
  Dummy* attacker = MakeDummy("Attacker");
  d->Immortal = true;
  int onHit = 0, damage = 0;
  d->OnHitEvent.Add([&](HitEntity*) { ++onHit; });
  d->DamageEvent.Add([&](float, HitEntity*) { ++damage; });
  d->OnHit(DamageType::Bullet, attacker, 30, kZero, {0, 0, 1}, 0);
  EXPECT_FLOAT_EQ(d->Health.Current, 100);
  EXPECT_EQ(onHit + damage, 0);
  EXPECT_EQ(d->LastHitOwner.Get(), attacker);
  EXPECT_EQ(d->LastDamageType, DamageType::Bullet);
  EXPECT_EQ(d->LastHitVector, engine::Vector3(0, 0, 1));
  EXPECT_EQ(d->effects, 1);
  // Die works through an ordinary hit, so immortality stops it as well.
  d->Die();
  EXPECT_FALSE(d->IsDead());
}

TEST_F(HitEntityTest, DieDealsTwiceTheHealthThroughTheInstantDefence) {
  Dummy* d = MakeDummy();
  d->Health.Change(-50);
  d->Defence.SetValue(DamageType::Instant, 0.6f);
  d->Die();
  EXPECT_FALSE(d->IsDead());
  EXPECT_FLOAT_EQ(d->Health.Current, 10) << "0.4 x 100 of 50 health";
  d->Defence.SetValue(DamageType::Instant, 0);
  d->Die();
  EXPECT_TRUE(d->IsDead());
}

// The died event is raised while health is being changed, before the damage event, so a damage
// listener may find the entity already dead. The amount reported is the full 150, not the 100
// health that was there to lose.
TEST_F(HitEntityTest, LethalHitRaisesOnHitThenDiedThenDamageAndDiesOnce) {
  Dummy* d = MakeDummy();
  Dummy* attacker = MakeDummy("Attacker");
  std::vector<std::string> order;
  d->OnHitEvent.Add([&](HitEntity*) { order.push_back("hit"); });
  d->DiedEvent.Add([&] { order.push_back("died"); });
  d->DamageEvent.Add([&](float amount, HitEntity*) { order.push_back("damage " + std::to_string(int(amount))); });
  Hit(d, DamageType::Bullet, 150, 0, attacker);
  EXPECT_EQ(order, (std::vector<std::string>{"hit", "died", "damage 150"}));
  ASSERT_EQ(sink.victims.size(), 1u);
  EXPECT_EQ(sink.victims[0], d);
  // The kill is credited to the owner passed with the hit.
  EXPECT_EQ(sink.killers[0], attacker);

  // A dead entity ignores hits: nothing recorded, no effect, no second death.
  const int effects = d->effects;
  Hit(d, DamageType::Explosion, 10);
  // Calling the death handler directly is covered too: on a dead entity it raises no event and
  // reports no kill.
  d->OnDie();
  EXPECT_EQ(d->LastDamageType, DamageType::Bullet);
  EXPECT_EQ(d->effects, effects);
  EXPECT_EQ(order.size(), 3u);
  EXPECT_EQ(sink.victims.size(), 1u);
}

TEST_F(HitEntityTest, ResurrectionAndInitialization) {
  Dummy* d = MakeDummy();
  int resurrected = 0, died = 0;
  d->ResurrectedEvent.Add([&] { ++resurrected; });
  d->Resurrect();
  EXPECT_EQ(resurrected, 0) << "a living entity is not resurrected";

  d->DiedEvent.Add([&] { ++died; });
  // Drops the subscribers of the died event but keeps those of the resurrected one, which is why
  // the counter still moves below. Code that needs the died event has to subscribe after
  // initialisation.
  d->Initialization(true);
  d->Die();
  EXPECT_TRUE(d->IsDead());
  EXPECT_EQ(died, 0) << "initialisation drops the died subscribers";

  d->Resurrect();
  EXPECT_FALSE(d->IsDead());
  EXPECT_FLOAT_EQ(d->Health.Current, d->Health.Max);
  EXPECT_EQ(resurrected, 1);
}

// The answer is false whether or not the pick-up worked, so a caller can't learn from it that
// health was gained. A living entity goes from 70 to 90; a dead one stays at 0.
TEST_F(HitEntityTest, HealthPickUpHealsButAnswersFalse) {
  Dummy* d = MakeDummy();
  d->Health.Change(-30);
  EXPECT_FALSE(d->OnHealthPickUp(20));
  EXPECT_FLOAT_EQ(d->Health.Current, 90);
  d->Die();
  EXPECT_FALSE(d->OnHealthPickUp(20));
  EXPECT_FLOAT_EQ(d->Health.Current, 0);
}

TEST_F(HitEntityTest, ArmorTakesTheWholeHitAndIsReplacedFromStock) {
  Hero* hero = MakeHero();
  // 40 left in a bar of 100, so the hit of 500 overshoots by 460.
  armor->BodyArmor.Setup(40, 100);
  shop->SetBIValue(vest->ID, 2, true);
  std::vector<int> told;
  // The listener holds references to local variables, so it has to be removed before the test
  // ends.
  const int id = PlayerEquipmentItemDisplay::AddAmountListener([&](GameItem* item, int n) {
    if (item == vest) told.push_back(n);
  });
  Hit(hero, DamageType::Bullet, 500);
  PlayerEquipmentItemDisplay::RemoveAmountListener(id);
  EXPECT_FLOAT_EQ(hero->Health.Current, 100) << "damage beyond the armor is lost";
  EXPECT_FLOAT_EQ(armor->BodyArmor.Current, 100) << "a spare vest refills the bar";
  EXPECT_EQ(shop->GetBIValue(vest->ID, true), 1);
  EXPECT_EQ(told, std::vector<int>{1});

  // Without stock the broken armor stays empty, and the next hit reaches health.
  shop->SetBIValue(vest->ID, 0, true);
  // The bar of 100 takes the hit and the extra 50 is lost. With no spare to refill it, the bar
  // stays at 0.
  Hit(hero, DamageType::Bullet, 150);
  EXPECT_FLOAT_EQ(armor->BodyArmor.Current, 0);
  Hit(hero, DamageType::Bullet, 30);
  EXPECT_FLOAT_EQ(hero->Health.Current, 70);
}

struct ArmorCase {
  DamageType type;
  bool absorbed;
};

class ArmorByDamageType : public HitEntityTest, public ::testing::WithParamInterface<ArmorCase> {};

// Defence is applied before the armor: 40 less a quarter is 30, taken either from the armor or
// from health, never from both. Water and Instant go past the armor.
TEST_P(ArmorByDamageType, ArmorTakesTheDefendedShareUnlessWaterOrInstant) {
  Hero* hero = MakeHero();
  hero->Defence.SetValue(GetParam().type, 0.25f);
  armor->BodyArmor.Setup(100, 100);
  Hit(hero, GetParam().type, 40);
  const float health = GetParam().absorbed ? 100.f : 70.f;
  EXPECT_FLOAT_EQ(hero->Health.Current, health);
  EXPECT_FLOAT_EQ(armor->BodyArmor.Current, GetParam().absorbed ? 70.f : 100.f);
}

// The rows are written by hand, so a new damage type is tested only once it gets a row here.
INSTANTIATE_TEST_SUITE_P(EveryType, ArmorByDamageType,
                         ::testing::Values(ArmorCase{DamageType::Instant, false}, ArmorCase{DamageType::MeleeHit, true},
                                           ArmorCase{DamageType::Bullet, true}, ArmorCase{DamageType::Explosion, true},
                                           ArmorCase{DamageType::Water, false}, ArmorCase{DamageType::Collision, true},
                                           ArmorCase{DamageType::Energy, true}),
                         [](const auto& info) { return std::string(engine::reflect::EnumName(info.param.type)); });

// The full bar belongs to the player's service and not to the entity hit, so a dummy loses health
// while it stays untouched.
TEST_F(HitEntityTest, OnlyTheHeroWearsTheArmor) {
  armor->BodyArmor.Setup(100, 100);
  Dummy* npc = MakeDummy();
  Hit(npc, DamageType::Bullet, 10);
  EXPECT_FLOAT_EQ(npc->Health.Current, 90);
  EXPECT_FLOAT_EQ(armor->BodyArmor.Current, 100);
}

TEST_F(HitEntityTest, HealthKitSavesTheHeroFromBulletsButNotFromExplosions) {
  Hero* hero = MakeHero();
  shop->SetBIValue(kit->ID, 2, false);
  // Starts at -1 so that a missing report can't be mistaken for a stock of zero.
  int told = -1;
  const int id = PlayerEquipmentItemDisplay::AddAmountListener([&](GameItem*, int n) { told = n; });
  // Lethal for 100 health: one of the two kits is used up and the hero lives on at full health.
  Hit(hero, DamageType::Bullet, 150);
  EXPECT_FALSE(hero->IsDead());
  EXPECT_FLOAT_EQ(hero->Health.Current, 100) << "healed by the maximum, capped";
  EXPECT_EQ(shop->GetBIValue(kit->ID, false), 1);
  EXPECT_EQ(told, 1);
  PlayerEquipmentItemDisplay::RemoveAmountListener(id);

  // One kit is still in stock, so the death comes from the damage type and not from a lack of
  // kits.
  Hit(hero, DamageType::Explosion, 150);
  EXPECT_TRUE(hero->IsDead());
  EXPECT_EQ(shop->GetBIValue(kit->ID, false), 1);

  // A kit only saves the hero.
  shop->SetBIValue(kit->ID, 5, false);
  Dummy* npc = MakeDummy();
  Hit(npc, DamageType::Bullet, 150);
  EXPECT_TRUE(npc->IsDead());
  EXPECT_EQ(shop->GetBIValue(kit->ID, false), 5);
}

// The offset is stored in the entity's own axes and turned by its rotation when read. A yaw of 90
// degrees carries forward (+z) onto +x, so (0, 1.5, 2) comes back as (2, 1.5, 0), with the height
// unchanged.
TEST_F(HitEntityTest, ShootOffsetIsInTheEntitysAxes) {
  Dummy* d = MakeDummy();
  d->transform()->SetEulerAngles({0, 90, 0});
  d->SetNPCShootVectorOffset({0, 1.5f, 2});
  const engine::Vector3 v = d->NPCShootVectorOffset();
  EXPECT_NEAR(v.x, 2, 1e-5);
  EXPECT_NEAR(v.y, 1.5f, 1e-5);
  EXPECT_NEAR(v.z, 0, 1e-5);
}

}  // namespace
