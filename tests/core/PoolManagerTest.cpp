/*
 * Exercises a PoolManager inside a live engine runtime: templates go in as JSON, copies are taken
 * and returned, and the tests read the counters, the hierarchy and the log afterwards. Small
 * components defined first record what the pool does to the objects that carry them, and must be
 * declared to the registry before template data can name them. The fixture builds a new runtime,
 * manager and Crate template for each test, so counts start from zero. Refills, delayed returns
 * and the debug dump depend on frames, so those tests move time on with StepSeconds before they
 * look.
 */
#include "core/PoolManager.h"

#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "tests/testing/Testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pool_test {

// Records its Init / DeInit calls and where the object stood when it was initialised.
class Probe : public engine::Behaviour, public IInitable {
 public:
  int inits = 0, deinits = 0;
  // The starting values are ones no test expects: a position off the origin, inactive at Init,
  // active at DeInit. A hook that never ran therefore fails the check instead of passing by
  // default.
  engine::Vector3 positionAtInit{-1, -1, -1};
  bool activeAtInit = false, activeAtDeInit = true;
  void Init() override {
    ++inits;
    positionAtInit = transform()->position();
    activeAtInit = gameObject()->activeInHierarchy();
  }
  void DeInit() override {
    ++deinits;
    activeAtDeInit = gameObject()->activeInHierarchy();
  }
};
// Matches a lookup for Probe as well as one for its own type, which makes it useful for catching a
// component that gets initialised twice.
class DerivedProbe : public Probe {};
// Has no Init or DeInit, so it stands for the components the pool has nothing to call on.
class Plain : public engine::Behaviour {};

// Not declared to the registry: data cannot name it, but the pool still resets it.
class Loose : public engine::Component, public IInitable {
 public:
  int inits = 0, deinits = 0;
  void Init() override { ++inits; }
  void DeInit() override { ++deinits; }
};
// Gives its object a Loose at creation, as code-side set-ups do.
class LooseMaker : public engine::Behaviour {
 public:
  // The Loose comes into being during Awake and appears nowhere in the template's data, so the
  // pool can find it only by looking at the live copy.
  void Awake() override { gameObject()->AddComponent<Loose>(); }
};

// Owners register methods of themselves; these record the order they ran in.
class Owner : public engine::Behaviour {
 public:
  // Must be set before a callback runs, since A, B and C write through it unchecked.
  std::vector<std::string>* log = nullptr;
  void A(engine::SceneObject*) { log->push_back("A"); }
  void B(engine::SceneObject*) { log->push_back("B"); }
  void C(engine::SceneObject*) { log->push_back("C"); }
  // Logs nothing before it throws, so its turn shows in the captured error log and not in the list
  // of names.
  void Throw(engine::SceneObject*) { throw std::runtime_error("owner lost its link"); }
};

}  // namespace pool_test

// The quoted names are what the "type" entries in the templates below refer to. Loose and Owner
// are left out, so code has to add them.
ENGINE_REFLECT_AS(pool_test::Probe, engine::Behaviour, "PoolTestProbe") {}
ENGINE_REFLECT_AS(pool_test::DerivedProbe, pool_test::Probe, "PoolTestDerivedProbe") {}
ENGINE_REFLECT_AS(pool_test::Plain, engine::Behaviour, "PoolTestPlain") {}
ENGINE_REFLECT_AS(pool_test::LooseMaker, engine::Behaviour, "PoolTestLooseMaker") {}

namespace {
using engine::SceneObject;
using engine::Vector3;
using pool_test::Owner;
using pool_test::Probe;
using testing_support::LogCapture;

const engine::Quaternion kIdentity(1, 0, 0, 0);

// A fresh instance serves each test, and its runtime is built before SetUp uses it to create the
// manager.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = rt.world().CreateObject("PoolManager")->AddComponent<PoolManager>();
    crate = engine::Templates::Register("Crate", engine::Json::parse(R"({ "name": "Crate",
        "components": [ { "type": "PoolTestProbe" }, { "type": "PoolTestPlain" } ] })"));
  }
  // With no argument, or null, the Crate template is used.
  SceneObject* Take(const SceneObject* t = nullptr) { return manager->GetFromPool(t ? t : crate); }

  engine::Runtime rt;
  PoolManager* manager = nullptr;
  SceneObject* crate = nullptr;
};

// The first take makes two copies and hands out one: total 2, in use 1, vacant 1. As one is still
// vacant, no refill is requested.
TEST_F(PoolTest, FirstTakeMakesThePoolWithTwoParkedAndHandsOutTheLast) {
  SceneObject* o = Take();
  EXPECT_EQ(manager->TotalItemsCount, 2);
  EXPECT_EQ(manager->ItemInUseCount, 1);
  EXPECT_EQ(manager->VacantCount("Crate"), 1);
  EXPECT_TRUE(manager->FillRequests().empty());
  EXPECT_EQ(o->name, "Crate(Clone)");
  EXPECT_TRUE(o->activeInHierarchy());
  EXPECT_EQ(o->transform()->parent(), nullptr);
  EXPECT_EQ(manager->PrefabOf(o), crate);

  // The one left is parked: inactive, under the wrapper, which hangs under the manager.
  SceneObject* wrapper = manager->FindPool("Crate")->Wrapper.Get();
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->name, "Crate_Pool");
  EXPECT_EQ(wrapper->transform()->parent(), manager->transform());
  // Stops the test here if the wrapper is empty, because GetChild(0) below needs a child.
  ASSERT_EQ(wrapper->transform()->childCount(), 1);
  SceneObject* parked = wrapper->transform()->GetChild(0)->gameObject();
  EXPECT_FALSE(parked->activeSelf());
  EXPECT_EQ(parked->transform()->position(), Vector3(0, 0, 0));
}

// The second take brings the vacant count from 1 to 0, and that is what queues a request for three
// more.
TEST_F(PoolTest, TakingTheLastVacantQueuesThreeThatRefillTicksAddOneAtATime) {
  Take();
  Take();
  ASSERT_EQ(manager->FillRequests().size(), 1u);
  EXPECT_EQ(manager->FillRequests().front().ToFillCount, 3);

  rt.StepSeconds(0.1f);  // the first tick serves at once
  EXPECT_EQ(manager->VacantCount("Crate"), 1);
  // Steps of 0.6 seconds are long enough for one more refill tick but too short for two, so the
  // count goes up by exactly one each time.
  rt.StepSeconds(0.6f);
  EXPECT_EQ(manager->VacantCount("Crate"), 2);
  rt.StepSeconds(0.6f);
  EXPECT_EQ(manager->VacantCount("Crate"), 3);
  EXPECT_TRUE(manager->FillRequests().empty());
  // Once the request is used up, further time adds nothing: two first copies plus three refills
  // leave the total at 5.
  rt.StepSeconds(2.0f);
  EXPECT_EQ(manager->VacantCount("Crate"), 3);
  EXPECT_EQ(manager->TotalItemsCount, 5);
}

// The third take finds nothing vacant and does not wait for a refill tick.
TEST_F(PoolTest, TakingFromAnEmptyPoolBelowItsMaximumMakesOneAtOnce) {
  Take();
  Take();
  SceneObject* third = Take();
  EXPECT_TRUE(third->activeInHierarchy());
  EXPECT_EQ(manager->TotalItemsCount, 3);
  EXPECT_EQ(manager->VacantCount("Crate"), 0);
  // The second and the third take each left the pool with nothing vacant, and each queued its own
  // request; they are not merged.
  EXPECT_EQ(manager->FillRequests().size(), 2u);
  EXPECT_EQ(manager->FindPool("Crate")->ItemsInUse, 3);
}

TEST_F(PoolTest, AFullPoolWarnsAndThrowsAndItsRefillsNoLongerHoldBackOtherPools) {
  for (int i = 0; i < PoolManager::DefaultMaximumCount; ++i) Take();
  // Capturing begins after the pool is full, so the log holds what the refused take says and not
  // what the hundred good ones said.
  LogCapture log;
  try {
    Take();
    FAIL() << "a take beyond the maximum must throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No such pool named Crate");
  }
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "PoolManager: pool, named Crate exceed maximum object count 100"));

  // The full pool's requests sit ahead of this one.
  SceneObject* barrel = engine::Templates::Register("Barrel", engine::Json::parse(R"({ "name": "Barrel" })"));
  Take(barrel);
  Take(barrel);
  ASSERT_EQ(manager->VacantCount("Barrel"), 0);
  // Drops the warning from the refused take, so the count below covers the refill tick alone.
  log.Clear();
  rt.StepSeconds(0.1f);
  EXPECT_EQ(manager->VacantCount("Barrel"), 1);
  // Many Crate requests are queued by now, yet one tick discards them together with a single
  // warning and still serves Barrel. If they were dropped one per tick, Barrel would have to wait
  // behind them.
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 1);
  for (auto& r : manager->FillRequests()) EXPECT_EQ(r.Config->Name, "Barrel");
  EXPECT_EQ(manager->FindPool("Crate")->ItemsInUse, 100);
}

// A template must be a registered one; a copy that came out of a pool does not qualify.
TEST_F(PoolTest, ARunTimeCopyIsRefusedAsATemplate) {
  SceneObject* copy = Take();
  EXPECT_THROW(
      {
        try {
          manager->GetFromPool(copy);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Prefab based objects are only allowed");
          // Thrown again so that the outer EXPECT_THROW sees the type, while the inner catch has
          // checked the text.
          throw;
        }
      },
      std::runtime_error);
  // The refusal must come before a pool is made, or a stray one named after the copy would remain.
  EXPECT_EQ(manager->FindPool("Crate(Clone)"), nullptr);
  EXPECT_THROW(manager->GetFromPoolNotInitable("Nothing", Vector3(0), kIdentity), std::runtime_error);
}

TEST_F(PoolTest, ReturningParksOnceAndRefusesStrangers) {
  SceneObject* o = Take();
  ASSERT_TRUE(manager->ReturnToPool(o));
  EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(o->transform()->parent(), manager->FindPool("Crate")->Wrapper->transform());
  EXPECT_EQ(manager->ItemInUseCount, 0);
  // The copy that was never taken plus the one just returned.
  EXPECT_EQ(manager->VacantCount("Crate"), 2);
  // The link from a copy to its template lasts only while the copy is taken.
  EXPECT_EQ(manager->PrefabOf(o), nullptr);

  // Twice: already parked under the manager, nothing changes.
  EXPECT_TRUE(manager->ReturnToPool(o));
  EXPECT_EQ(manager->VacantCount("Crate"), 2);
  EXPECT_EQ(manager->ItemInUseCount, 0);
  EXPECT_EQ(o->GetComponent<Probe>()->deinits, 1);

  SceneObject* stranger = rt.world().CreateObject("Stranger");
  // An object the pool did not hand out is refused and left active, as the next check shows.
  EXPECT_FALSE(manager->ReturnToPool(stranger));
  EXPECT_TRUE(stranger->activeSelf());
  EXPECT_FALSE(manager->ReturnToPool(static_cast<SceneObject*>(nullptr)));

  // The next take hands out the most recently returned object.
  EXPECT_EQ(Take(), o);
}

TEST_F(PoolTest, InitSeesTheTakenPoseAndEachInitableComponentRunsOncePerTakeAndReturn) {
  // The same type listed twice and a derived type beside its base.
  SceneObject* mixed = engine::Templates::Register("Mixed", engine::Json::parse(R"({ "name": "Mixed",
      "components": [ { "type": "PoolTestProbe" }, { "type": "PoolTestProbe" }, { "type": "PoolTestDerivedProbe" } ] })"));
  SceneObject* o = manager->GetFromPool(mixed, Vector3(4, 5, 6), kIdentity);
  std::vector<Probe*> probes;
  o->GetComponents(probes);
  ASSERT_EQ(probes.size(), 3u);
  // Three components mean three separate Init calls. A pool that searched by type could reach the
  // derived one twice, or the repeated type twice, and inits would then be above 1. The recorded
  // pose and active flag show that Init comes after the object is placed and switched on.
  for (Probe* p : probes) {
    EXPECT_EQ(p->inits, 1);
    EXPECT_EQ(p->positionAtInit, Vector3(4, 5, 6));
    EXPECT_TRUE(p->activeAtInit);
  }
  manager->ReturnToPool(o);
  for (Probe* p : probes) {
    EXPECT_EQ(p->deinits, 1);
    // DeInit runs once the object is already inactive, the reverse of the order used when taking.
    EXPECT_FALSE(p->activeAtDeInit);
  }
}

TEST_F(PoolTest, InitableComponentsThatDataCannotNameAreInitialisedToo) {
  SceneObject* rig = engine::Templates::Register("Rig", engine::Json::parse(R"({ "name": "Rig",
      "components": [ { "type": "PoolTestLooseMaker" } ] })"));
  SceneObject* o = Take(rig);
  auto* loose = o->GetComponent<pool_test::Loose>();
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->inits, 1);
  manager->ReturnToPool(o);
  EXPECT_EQ(loose->deinits, 1);
  // The same object must come back for the next count to mean anything: its Loose has survived
  // parking and is initialised a second time.
  ASSERT_EQ(Take(rig), o);
  EXPECT_EQ(loose->inits, 2);
}

// Parked objects count toward the maximum, but a pool that has them lacks nothing.
TEST_F(PoolTest, OnlyAPoolWithAllItsObjectsInUseWarnsOfItsMaximum) {
  std::vector<SceneObject*> taken;
  for (int i = 0; i < PoolManager::DefaultMaximumCount; ++i) taken.push_back(Take());
  ASSERT_FALSE(manager->FillRequests().empty());
  // Now 99 are in use and one is parked, while refill requests from the earlier takes are still
  // queued.
  manager->ReturnToPool(taken.back());
  LogCapture log;
  rt.StepSeconds(1.0f);
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 0);
  // The queued requests must not push the pool past its maximum: in use and parked together still
  // make 100.
  EXPECT_EQ(manager->FindPool("Crate")->ItemsInUse + manager->VacantCount("Crate"), 100);
  // The parked one goes out again without a word; the next take is one too many.
  EXPECT_EQ(Take(), taken.back());
  EXPECT_THROW(Take(), std::runtime_error);
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "exceed maximum object count 100"));
}

TEST_F(PoolTest, BeforeReturnCallbacksRunNewestFirstOncePerRegistration) {
  std::vector<std::string> ran;
  Owner* owner = rt.world().CreateObject("Owner")->AddComponent<Owner>();
  owner->log = &ran;
  SceneObject* o = Take();
  EXPECT_TRUE(manager->AddBeforeReturnEvent(o, {owner, &Owner::A}));
  EXPECT_TRUE(manager->AddBeforeReturnEvent(o, {owner, &Owner::Throw}));
  EXPECT_TRUE(manager->AddBeforeReturnEvent(o, {owner, &Owner::B}));
  EXPECT_TRUE(manager->AddBeforeReturnEvent(o, {owner, &Owner::C}));
  // The repeat reports success but neither adds an entry nor moves the old one. Had B moved to the
  // newest place, the order below would start with B instead of C.
  EXPECT_TRUE(manager->AddBeforeReturnEvent(o, {owner, &Owner::B}));  // already listed

  LogCapture log;
  EXPECT_TRUE(manager->ReturnToPool(o));
  // Newest first gives C, B, Throw, A. That A is present shows that an exception from one callback
  // is logged and does not stop the older ones or the parking.
  EXPECT_EQ(ran, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "owner lost its link"));
  EXPECT_FALSE(o->activeSelf());

  ran.clear();
  EXPECT_EQ(Take(), o);
  manager->ReturnToPool(o);
  // Registrations last for one return: the same object goes out and back again without calling the
  // owner.
  EXPECT_TRUE(ran.empty());

  // Only taken objects take callbacks.
  EXPECT_FALSE(manager->AddBeforeReturnEvent(o, {owner, &Owner::A}));
  EXPECT_FALSE(manager->AddBeforeReturnEvent(static_cast<SceneObject*>(nullptr), {owner, &Owner::A}));
}

// The callback re-enters ReturnToPool while the outer return is still under way. Parking twice
// would give 3 vacant instead of 2 and take the in-use counts below zero.
TEST_F(PoolTest, ACallbackThatReturnsTheObjectAgainDoesNotParkItTwice) {
  SceneObject* o = Take();
  manager->AddBeforeReturnEvent(o, [this](SceneObject* s) { manager->ReturnToPool(s); });
  EXPECT_TRUE(manager->ReturnToPool(o));
  EXPECT_EQ(manager->VacantCount("Crate"), 2);
  EXPECT_EQ(manager->FindPool("Crate")->ItemsInUse, 0);
  EXPECT_EQ(manager->ItemInUseCount, 0);
}

TEST_F(PoolTest, ADelayedReturnWaitsGameTimeAndOnlyForTakenObjects) {
  SceneObject* parked = Take();
  manager->ReturnToPool(parked);
  EXPECT_FALSE(manager->ReturnToPoolWithDelay(parked, 1.0f));
  // A refused request must not leave a routine waiting, since it could later park an object that
  // had been taken again by then.
  EXPECT_EQ(engine::RunningRoutineCount(manager), 0);

  SceneObject* o = Take();
  ASSERT_TRUE(manager->ReturnToPoolWithDelay(o, 1.0f));
  rt.StepSeconds(0.5f);
  engine::Time::SetTimeScale(0);
  rt.StepSeconds(2.0f);
  EXPECT_TRUE(o->activeSelf()) << "a paused game holds the return back";
  engine::Time::SetTimeScale(1);
  // Game time is now 0.5 + 0 + 0.4 = 0.9 seconds, just short of the delay; the next 0.2 takes it
  // to 1.1 and past it.
  rt.StepSeconds(0.4f);
  EXPECT_TRUE(o->activeSelf());
  rt.StepSeconds(0.2f);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(manager->ItemInUseCount, 0);

  SceneObject* later = Take();
  // With the manager's own object inactive, a delayed return is refused even for a taken object.
  manager->gameObject()->SetActive(false);
  EXPECT_FALSE(manager->ReturnToPoolWithDelay(later, 0.1f));
}

TEST_F(PoolTest, TypedTakesHandBackTheCopysComponentAndItemsInUseComeInTakingOrder) {
  const Probe* templateProbe = crate->GetComponent<Probe>();
  // The template's component picks the pool, and the caller gets the matching component of the
  // copy, not the template's own.
  Probe* first = manager->GetFromPool(templateProbe, Vector3(1, 0, 0), kIdentity);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, templateProbe);
  EXPECT_EQ(first->transform()->position(), Vector3(1, 0, 0));
  auto* plain = manager->GetFromPool<pool_test::Plain>(crate);
  ASSERT_NE(plain, nullptr);
  // Taking by name works here because the first take has already made the Crate pool; an unknown
  // name throws.
  Probe* third = manager->GetFromPoolNotInitable<Probe>("Crate", Vector3(0), kIdentity);
  SceneObject* barrel = engine::Templates::Register("Barrel", engine::Json::parse(R"({ "name": "Barrel" })"));
  Take(barrel);  // has no Probe: skipped
  EXPECT_THROW(manager->GetFromPool<Probe>(barrel), std::invalid_argument);

  // The array's length caps the result: three Probes are in use, but two slots take the two
  // oldest.
  Probe* out[2] = {};
  EXPECT_EQ(manager->GetItemInUse<Probe>(out), 2);
  EXPECT_EQ(out[0], first);
  EXPECT_EQ(out[1], plain->GetComponent<Probe>());
  Probe* roomy[8] = {};
  EXPECT_EQ(manager->GetItemInUse<Probe>(roomy), 3);
  EXPECT_EQ(roomy[2], third);
}

TEST_F(PoolTest, ParkedUIElementsKeepTheirLocalScaleWhileOtherObjectsKeepTheirWorldScale) {
  // RectTransform is registered only when the UI toolkit is linked, and the Row template below
  // cannot do without it.
  if (!engine::reflect::Registry::Find("RectTransform")) GTEST_SKIP() << "no UI toolkit linked";
  // A manager scaled by 2 makes the two rules tell apart: keeping local scale leaves the row at 1,
  // while keeping world scale at 1 under a parent of 2 gives the crate 1 / 2 = 0.5.
  manager->transform()->SetLocalScale(Vector3(2, 2, 2));
  SceneObject* row = engine::Templates::Register(
      "Row", engine::Json::parse(R"({ "name": "Row", "components": [ { "type": "RectTransform" } ] })"));
  SceneObject* r = manager->GetFromPool(row);
  SceneObject* c = Take();
  EXPECT_EQ(r->transform()->lossyScale(), Vector3(1, 1, 1));
  EXPECT_EQ(c->transform()->lossyScale(), Vector3(1, 1, 1));
  manager->ReturnToPool(r);
  manager->ReturnToPool(c);
  EXPECT_EQ(r->transform()->localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(c->transform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));
}

TEST_F(PoolTest, TheDebugDumpListsTakenObjectsWhileDebugIsOn) {
  manager->IsDebug = true;
  SceneObject* a = Take();
  SceneObject* b = Take();
  manager->ReturnToPool(a);
  engine::log::SetDebug("ShowDebugs", true);
  LogCapture log;
  rt.StepSeconds(0.1f);
  // Switched off before the assertions, because a failing ASSERT leaves the test at once and would
  // otherwise leave the flag on.
  engine::log::SetDebug("ShowDebugs", false);
  ASSERT_EQ(manager->DebugArray.size(), 1u);
  EXPECT_EQ(manager->DebugArray[0].Get(), b);
  EXPECT_TRUE(log.Contains("Crate(Clone)"));
}

// Uses no fixture, since PoolTest creates a manager in SetUp and the first check needs there to be
// none.
TEST(PoolInstance, IsTheFirstManagerUntilItIsDestroyedAndComesFromItsTemplate) {
  engine::Runtime rt;
  EXPECT_THROW(
      {
        try {
          PoolManager::Instance();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "PoolManager is not initialized");
          throw;
        }
      },
      std::runtime_error);
  SceneObject* fromData = engine::Instantiate(engine::Templates::Get("PoolManager"));
  PoolManager* first = fromData->GetComponent<PoolManager>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PoolManager::Instance(), first);
  rt.world().CreateObject("Second")->AddComponent<PoolManager>();
  EXPECT_EQ(PoolManager::Instance(), first);
  engine::Destroy(fromData);
  // The step lets the destruction take effect before the instance is asked for again.
  rt.Step();
  // The second manager still exists but does not take over when the first one goes.
  EXPECT_THROW(PoolManager::Instance(), std::runtime_error);
}

}  // namespace
