/*
 * Drives the attack queue by hand: attacks are created with a due time, the manager is stepped to
 * chosen times, and a recording receiver and source show what was delivered and reported. Since
 * the tests pass the time to the manager themselves, the order and the frame of each hit are
 * exact. The later tests replace the recording receiver with pooled or destroyed entities, where
 * the object may have died, left or been reused before the hit falls due. Throughout, an attack's
 * damage doubles as its tag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/AttackSystem/AttackManager.h"
#include "combat/AttackSystem/AttackableHitEntity.h"
#include "combat/HitEntity.h"
#include "core/PoolManager.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "player/FactionsManager.h"
#include "quests/GameEventManager.h"

namespace {

using namespace Qelvar::AttaskSystem;

// A receiver that records which attacks reached it, in order.
class Receiver : public IAttackReceiver {
 public:
  std::vector<float> damages;
  // The same answer goes back for every hit and comes out again in the source's reports.
  AttackResult answer = AttackResult::Damage;
  bool CanBeAttaked(IAttackSource*) override { return true; }
  ProtectorList Protectors() const override { return {}; }
  AttackResult ProcessDamage(Attack& attack) override {
    damages.push_back(attack.Damage());
    return answer;
  }
};

// A source whose damage tells its attacks apart, and that records the reports.
class Source : public IAttackSource {
 public:
  // Has to be set before an attack is created. The attack keeps the damage it was made with, which
  // is why several waiting attacks can still be told apart after this value has moved on.
  float nextDamage = 0;
  std::vector<std::pair<float, AttackResult>> reports;
  bool CanAttack(IAttackReceiver*) override { return true; }
  float Damage() override { return nextDamage; }
  void Modifiers(ModifierList& out) override { out.clear(); }
  void ResultHandler(Attack& attack, AttackResult result) override { reports.emplace_back(attack.Damage(), result); }
};

class AttackQueueTest : public ::testing::Test {
 protected:
  // The manager is fetched only after the services exist, and a null manager ends the set-up at
  // once, because the tests use the pointer unchecked.
  void SetUp() override {
    auto* services = rt.world().CreateObject("Services");
    services->AddComponent<GameEventManager>();
    services->AddComponent<FactionsManager>();
    manager = AttackManager::Instance();
    ASSERT_NE(manager, nullptr);
  }
  // A null receiver means the recording one here, so a test that wants an attack with no receiver
  // has to call Create itself.
  std::shared_ptr<Attack> Make(float tag, double due, IAttackReceiver* r = nullptr) {
    source.nextDamage = tag;
    return manager->Create(r ? r : &receiver, &source, due);
  }

  engine::Runtime rt;
  AttackManager* manager = nullptr;
  Receiver receiver;
  Source source;
};

TEST_F(AttackQueueTest, ManagerIsMadeOnceOnItsOwnObject) {
  EXPECT_EQ(AttackManager::Instance(), manager);
  EXPECT_EQ(manager->gameObject()->name, "AttackManager");
}

// Each frame carries out what is due by its time, in time order; attacks due
// at the same time go in the order they were made, all in the same frame.
TEST_F(AttackQueueTest, DueAttacksRunInTimeOrderInTheFirstFrameReachingThem) {
  // Made out of time order on purpose, so that running them in creation order would fail. The
  // three due at 3.5 carry slightly different tags to show their order among themselves.
  Make(5.0f, 5.0);
  Make(2.0f, 2.0);
  Make(3.5f, 3.5);
  Make(3.51f, 3.5);
  Make(3.52f, 3.5);
  struct Frame {
    double now;
    std::vector<float> seen;
  };
  // Each list is cumulative, since the receiver is never cleared. At 1.99 nothing is due yet, at
  // 2.0 the bound is inclusive, and the attack due at 5.0 runs late, in the frame at 5.2.
  const std::vector<Frame> frames = {{1.99, {}},
                                     {2.0, {2.0f}},
                                     {3.49, {2.0f}},
                                     {3.5, {2.0f, 3.5f, 3.51f, 3.52f}},
                                     {4.9, {2.0f, 3.5f, 3.51f, 3.52f}},
                                     {5.2, {2.0f, 3.5f, 3.51f, 3.52f, 5.0f}}};
  for (const Frame& f : frames) {
    manager->Step(f.now, 0.1f);
    EXPECT_EQ(receiver.damages, f.seen) << "at " << f.now;
  }
  EXPECT_EQ(manager->PendingCount(), 0);
  ASSERT_EQ(source.reports.size(), 5u);
  EXPECT_EQ(source.reports.front().second, AttackResult::Damage);
}

TEST_F(AttackQueueTest, StackMovesAReAddedAttackAndAnswersItsQueries) {
  AttackStack stack;
  auto a = std::make_shared<Attack>(), b = std::make_shared<Attack>(), c = std::make_shared<Attack>();
  stack.Add(a, 1);
  stack.Add(b, 3);
  stack.Add(c, 3);
  // The first attack moves from time 1 to time 4, so the count stays 3 and the order becomes b, c,
  // a.
  stack.Add(a, 4);  // moved, not listed twice
  EXPECT_EQ(stack.Count(), 3);
  EXPECT_EQ(stack.GetTime(a.get()), 4);
  auto stranger = std::make_shared<Attack>();
  // Infinity is the answer for an attack the stack does not hold, including one removed by Clear,
  // so such an attack never looks due.
  EXPECT_TRUE(std::isinf(stack.GetTime(stranger.get())));

  AttackStack::Buffer out;
  // A period whose start lies after its end holds nothing. The next call uses 3 for both ends and
  // still finds two attacks, because both bounds are inclusive.
  stack.GetAttacksInPeriod(5, 3, out);
  EXPECT_TRUE(out.empty());
  stack.GetAttacksInPeriod(3, 3, out);
  EXPECT_EQ(out, (AttackStack::Buffer{b, c}));
  // The limit is inclusive here as well: both attacks due exactly at 3 are returned.
  stack.GetAttacksBefore(3, out);
  EXPECT_EQ(out, (AttackStack::Buffer{b, c}));
  stack.GetAttacksAfter(3.5, out);
  EXPECT_EQ(out, (AttackStack::Buffer{a}));
  // The copy stays whole while the stack changes under it.
  stack.GetAttacks(out);
  stack.Clear();
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_TRUE(std::isinf(stack.GetTime(b.get())));
}

// The first attack is invoked twice by hand and then met again by the manager's step, yet lands
// once. A failed validation and a missing receiver both reach the source as Fail, without touching
// the receiver, so the source gets a report for each of the three attacks.
TEST_F(AttackQueueTest, AnAttackIsCarriedOutOnceAndFailsWithoutReceiverOrValidation) {
  auto attack = Make(1, 0);
  attack->Invoke();
  attack->Invoke();
  manager->Step(1, 0.1f);
  EXPECT_EQ(receiver.damages.size(), 1u);

  auto refused = Make(2, 0);
  refused->SetValidateFunction([] { return false; });
  // A typed null pointer, so that the call passes a receiver argument that is null.
  Receiver* none = nullptr;
  source.nextDamage = 3;
  manager->Create(none, &source, 0);
  manager->Step(2, 0.1f);
  EXPECT_EQ(receiver.damages.size(), 1u);
  ASSERT_EQ(source.reports.size(), 3u);
  EXPECT_EQ(source.reports[1].second, AttackResult::Fail);
  EXPECT_EQ(source.reports[2].second, AttackResult::Fail);
}

TEST_F(AttackQueueTest, HistoryClearsEveryHundredSecondsWhilePendingAttacksStay) {
  manager->Step(0, 0.02f);  // the first frame clears the empty history and winds the clock
  Make(1, 1);
  Make(2, 500);
  manager->Step(1, 0.02f);
  // The history still counts the attack carried out a moment ago, so it holds two while only one
  // is waiting.
  EXPECT_EQ(manager->AllAttackStack.Count(), 2);
  manager->Step(101, 100.0f);
  EXPECT_EQ(manager->AllAttackStack.Count(), 0);
  EXPECT_EQ(manager->PendingCount(), 1);
  // The attack due at 500 was dropped from the history but not from the queue, and it still lands.
  manager->Step(500, 0.02f);
  EXPECT_EQ(receiver.damages, (std::vector<float>{1, 2}));
}

// ---------------------------------------------------------------- hit entities

class AttackOnEntityTest : public AttackQueueTest {
 protected:
  // The base set-up runs first because it provides the services and the manager. The template
  // registered here is what the pool copies for each enemy.
  void SetUp() override {
    AttackQueueTest::SetUp();
    pool = rt.world().CreateObject("PoolManager")->AddComponent<PoolManager>();
    enemy = engine::Templates::Register("ArenaTestEnemy", engine::Json::parse(R"({ "name": "ArenaTestEnemy",
        "components": [ { "type": "HitEntity" }, { "type": "AttackableHitEntity" } ] })"));
  }
  // Takes an enemy with 30 health from the pool. The maximum is set before Initialization, and the
  // tests count on the current health being 30 afterwards, also for an object that was used
  // before.
  AttackableHitEntity* Take() {
    engine::SceneObject* o = pool->GetFromPool(enemy);
    auto* entity = o->GetComponent<HitEntity>();
    entity->Health.Max = 30;
    entity->Initialization(true);
    auto* target = o->GetComponent<AttackableHitEntity>();
    target->m_HitEntity = entity;
    return target;
  }
  PoolManager* pool = nullptr;
  engine::SceneObject* enemy = nullptr;
};

// Health goes from 30 to 10 with the first hit and runs out with the second, which therefore
// reports Death. The third finds the target dead already and reports Miss.
TEST_F(AttackOnEntityTest, TheKillingAttackReportsDeathAndALaterOneMiss) {
  AttackableHitEntity* target = Take();
  Make(20, 1, target);
  Make(20, 2, target);
  Make(20, 3, target);
  for (double t : {1.0, 2.0, 3.0}) manager->Step(t, 0.1f);
  ASSERT_EQ(source.reports.size(), 3u);
  EXPECT_EQ(source.reports[0].second, AttackResult::Damage);
  EXPECT_EQ(source.reports[1].second, AttackResult::Death);
  EXPECT_EQ(source.reports[2].second, AttackResult::Miss);
  EXPECT_FALSE(target->CanBeAttaked(&source));
}

// An enemy back in its pool before the hit lands: the hit is reported (Miss
// when it had died, Fail when it left alive) and never lands on the enemy
// that the pool hands out next in the same object.
TEST_F(AttackOnEntityTest, AnEnemyReturnedMidAttackPassesNoHitToItsSuccessor) {
  struct Case {
    bool killedFirst;
    AttackResult reported;
  };
  for (const Case c : {Case{true, AttackResult::Miss}, Case{false, AttackResult::Fail}}) {
    source.reports.clear();
    AttackableHitEntity* target = Take();
    // The enemy dies before the attack is created, so this case also covers an attack aimed at a
    // target that is already dead.
    if (c.killedFirst) target->m_HitEntity->Die();
    Make(7, 5, target);
    // Returned and taken again before the attack's due time of 5, so the waiting attack points at
    // an object that now serves a new enemy.
    pool->ReturnToPool(target->gameObject());
    AttackableHitEntity* successor = Take();
    ASSERT_EQ(successor, target) << "the pool hands the same object out again";
    manager->Step(5, 0.1f);
    ASSERT_EQ(source.reports.size(), 1u);
    EXPECT_EQ(source.reports[0].second, c.reported);
    EXPECT_EQ(successor->m_HitEntity->Health.Current, 30) << "the successor took its predecessor's hit";
    // Handing the object back lets the next case start with it in the pool.
    pool->ReturnToPool(successor->gameObject());
  }
}

// The object is destroyed and a frame passes before the attack falls due. The attack must notice
// that its receiver is gone and report Fail rather than call into it.
TEST_F(AttackOnEntityTest, AReceiverDestroyedWhileTheAttackWaitsGivesFail) {
  engine::SceneObject* o = rt.world().CreateObject("Loose");
  auto* entity = o->AddComponent<HitEntity>();
  entity->Initialization(true);
  auto* target = o->AddComponent<AttackableHitEntity>();
  target->m_HitEntity = entity;
  Make(5, 1, target);
  engine::World::Destroy(o);
  rt.Step();
  manager->Step(1, 0.1f);
  ASSERT_EQ(source.reports.size(), 1u);
  EXPECT_EQ(source.reports[0].second, AttackResult::Fail);
}

}  // namespace
