/*
 * Checks an attack from the data that describes it to the hits it lands. The brawler tests
 * instantiate a template, start attacks against a counting target and step the runtime, reading
 * the manager's queue to see when hits fall due. The later tests need no brawler: they load faulty
 * attack data and expect a DataError, then work directly on modifier chances, random draws and the
 * wave scale. The expected numbers depend on the template's two attacks and on simulated time, so
 * a change to either means recalculating them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/AttackSystem/AnimatedAttackBehaviour.h"
#include "combat/AttackSystem/AttackManager.h"
#include "combat/AttackSystem/ProgressAttackModifiers.h"
#include "engine/anim/Animator.h"
#include "engine/math/Random.h"
#include "engine/object/SceneObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "player/FactionsManager.h"
#include "quests/GameEventManager.h"
#include "tests/testing/CaseName.h"
#include "tests/testing/DataFolder.h"

namespace {

using namespace Qelvar::AttaskSystem;
using engine::reflect::Shared;

// Accepts every attack, names no protectors and answers Damage each time, so the hit count depends
// only on how often the attack system delivers.
class Target : public IAttackReceiver {
 public:
  int hits = 0;
  bool CanBeAttaked(IAttackSource*) override { return true; }
  ProtectorList Protectors() const override { return {}; }
  AttackResult ProcessDamage(Attack&) override {
    ++hits;
    return AttackResult::Damage;
  }
};

// The grey-box brawler of the arena, as its template gives it.
class BrawlerTest : public ::testing::Test {
 protected:
  // The services object is built before the brawler is instantiated, and one step runs before the
  // test body, so a test starts from a scene that has already had a frame.
  void SetUp() override {
    auto* services = rt.world().CreateObject("Services");
    services->AddComponent<GameEventManager>();
    services->AddComponent<FactionsManager>();
    engine::SceneObject* o = engine::Instantiate(engine::Templates::Get("ArenaBrawler"));
    brawler = o->GetComponent<AnimatedAttackBehaviour>();
    animator = o->GetComponent<engine::Animator>();
    ASSERT_NE(brawler, nullptr);
    // The tests address the attacks by index: 0 and 1 are valid and 2 is the first index out of
    // range. A third attack in the template would make the ignored index 2 valid.
    ASSERT_EQ(brawler->Attacks().size(), 2u);
    rt.Step();
  }
  // Copies the waiting attacks into a buffer, then asks the same queue for the due time of each
  // one. Times are absolute, on the clock of engine::Time, and the result is empty when nothing
  // waits.
  std::vector<double> PendingTimes() {
    AttackStack::Buffer all;
    AttackManager::Instance()->NeedInvokeAttackStack.GetAttacks(all);
    std::vector<double> times;
    for (auto& a : all) times.push_back(AttackManager::Instance()->NeedInvokeAttackStack.GetTime(a.get()));
    return times;
  }

  engine::Runtime rt;
  AnimatedAttackBehaviour* brawler = nullptr;
  engine::Animator* animator = nullptr;
  Target target;
};

// With two attacks, 5 and 2 lie past the end and -2 lies below the none value -1, so the index
// stays at 1 for each. Only -1 clears the choice, after which there is no attack data and the
// damage is 0.
TEST_F(BrawlerTest, TheIndexTakesOnlyAnotherValidAttackOrNone) {
  brawler->SetCurrentAttackIndex(1);
  for (int ignored : {5, 2, -2}) {
    brawler->SetCurrentAttackIndex(ignored);
    EXPECT_EQ(brawler->CurrentAttackIndex(), 1) << ignored;
  }
  brawler->SetCurrentAttackIndex(-1);
  EXPECT_EQ(brawler->CurrentAttackIndex(), -1);
  EXPECT_EQ(brawler->CurrentAttackData(), nullptr);
  EXPECT_EQ(brawler->Damage(), 0);
}

// The swing: 0.5 s to the hit, a 1.2 s clip. Its clip plays in the attack slot
// of the brawler's own override controller; the hit is due 0.5 s on, and the
// next one is queued a clip length after the first.
TEST_F(BrawlerTest, AnAttackRepeatsEveryClipLengthUntilStopped) {
  // Read before the attack starts, because the due times below are measured from this moment.
  const double t0 = engine::Time::time();
  brawler->Attack(&target, 1);
  ASSERT_NE(brawler->AnimatorController(), nullptr);
  EXPECT_EQ(brawler->AnimatorController()->GetClip("AttackSlot"), brawler->Attacks()[1]->Clip().get());
  EXPECT_EQ(animator->runtimeAnimatorController().get(), brawler->AnimatorController());
  EXPECT_TRUE(animator->GetBool("Attacking"));
  ASSERT_EQ(PendingTimes().size(), 1u);
  EXPECT_NEAR(PendingTimes()[0], t0 + 0.5, 1e-6);

  // 0.6 s passes the hit at 0.5 s but not the end of the clip at 1.2 s, so the queue has to be
  // empty here.
  rt.StepSeconds(0.6f);
  EXPECT_EQ(target.hits, 1);
  EXPECT_FALSE(animator->GetBool("Attacking")) << "the report applies the exit conditions";
  EXPECT_TRUE(PendingTimes().empty());

  // The total is now about 1.25 s: after the repeat at 1.2 s, before its hit at 1.7 s. The wider
  // tolerance of 0.03 allows for the repeat starting on a frame boundary rather than exactly at
  // 1.2 s.
  rt.StepSeconds(0.65f);  // past 1.2 s: the second swing is queued
  ASSERT_EQ(PendingTimes().size(), 1u);
  EXPECT_NEAR(PendingTimes()[0], t0 + 1.2 + 0.5, 0.03);
  EXPECT_EQ(brawler->CurrentAttackIndex(), 1);

  // Set by hand so that the flag is surely true before Stop, and the false that follows must come
  // from Stop itself.
  animator->SetBool("Attacking", true);
  brawler->Stop();
  EXPECT_FALSE(animator->GetBool("Attacking"));
  // Raised once more after the stop: only the report of the swing still in the queue is left to
  // lower it.
  animator->SetBool("Attacking", true);
  // Three more seconds reach about 4.25 s. Without the stop, swings at 2.4 s and 3.6 s would have
  // landed at 2.9 s and 4.1 s, so a total of two hits shows that the repeats ended.
  rt.StepSeconds(3);
  EXPECT_EQ(target.hits, 2) << "the swing queued before the stop still lands, and no other";
  EXPECT_FALSE(animator->GetBool("Attacking")) << "its report still applies the exit conditions";
  EXPECT_EQ(brawler->PendingReports(), 0);
}

// Without a clip there is no length to repeat by. The single hit falls due after 0.1 s, nothing
// follows during the rest of the second, and the repeat timer is left negative.
TEST_F(BrawlerTest, AnAttackWithoutClipIsMadeOnce) {
  auto once = std::make_shared<AnimatedAttackData>();
  once->m_AttackDelay = 0.1f;
  brawler->SetAttacks({Shared<AnimatedAttackData>(once)});
  brawler->Attack(&target, 0);
  rt.StepSeconds(1);
  EXPECT_EQ(target.hits, 1);
  EXPECT_LT(brawler->RepeatAttackTimer, 0);
}

TEST_F(BrawlerTest, ModifiersComeFromTheAttackData) {
  brawler->SetCurrentAttackIndex(0);
  // Kept in a local so that both bounds are checked against the same value, even if another call
  // would give a different one.
  const float damage = brawler->Damage();
  EXPECT_GE(damage, 8);
  EXPECT_LE(damage, 12);
  ModifierList drawn;
  brawler->Modifiers(drawn);
  ASSERT_FALSE(drawn.empty()) << "the wave modifier has a chance of 100";
  EXPECT_NE(dynamic_cast<const WaveAttackModifier*>(drawn[0].get()), nullptr);
}

// ---------------------------------------------------------------- data errors

class AttackDataErrors : public ::testing::Test {
 protected:
  engine::Runtime rt;
  testing_support::DataFolder data{"attack-data"};
};

// FAIL records the failure and returns from the test, so a load that wrongly succeeds cannot slip
// past the checks in the catch block. The message must name both the attack file and the field
// that refers to the clip, so the reader can trace the error from the outer file inwards.
TEST_F(AttackDataErrors, AClipWithoutLengthIsRefusedAtLoad) {
  data.Write("anim/still.json", R"({ "name": "Still", "length": 0, "tracks": [] })");
  data.Write(
      "arena/Still.json",
      R"({ "type": "AnimatedAttackData", "m_AttackClip": { "$asset": "anim/still.json" }, "m_AttackDelay": 0.2 })");
  try {
    engine::reflect::Assets::Load<AnimatedAttackData>("arena/Still.json");
    FAIL() << "loaded";
  } catch (const engine::reflect::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("arena/Still.json"), std::string::npos) << what;
    EXPECT_NE(what.find("m_AttackClip"), std::string::npos) << what;
    // The clip reader itself refuses a clip of no length, and says so.
    EXPECT_NE(what.find("\"length\""), std::string::npos) << what;
  }
}

// The two entries differ in their chance, 10 and 20, but refer to the same asset. The asset alone
// decides what counts as a duplicate, and the message has to name it along with the file that
// lists it.
TEST_F(AttackDataErrors, AModifierListedTwiceIsRefusedAtLoad) {
  data.Write("arena/Wave.json", R"({ "type": "WaveAttackModifier" })");
  data.Write("arena/Twice.json", R"({ "type": "AttackData", "m_ModifierCollection": { "m_modifierProbabilities": [
      { "m_modifier": { "$asset": "arena/Wave.json" }, "m_probability": 10 },
      { "m_modifier": { "$asset": "arena/Wave.json" }, "m_probability": 20 } ] } })");
  try {
    engine::reflect::Assets::Load<AttackData>("arena/Twice.json");
    FAIL() << "loaded";
  } catch (const engine::reflect::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("arena/Twice.json"), std::string::npos) << what;
    EXPECT_NE(what.find("arena/Wave.json is listed twice"), std::string::npos) << what;
  }
}

// ---------------------------------------------------------------- chances

struct ChanceCase {
  const char* name;
  // The position in this list is also the index of the modifier, so {20, 60} gives modifier 0 a
  // chance of 20 and modifier 1 a chance of 60.
  std::vector<float> start;  // chances of modifiers 0.. already listed
  enum Op { Add, Set, Normalize } op;
  // Must be below 3, the number of modifiers the test makes. Normalize reads neither this nor the
  // value.
  int modifier;  // the modifier changed (a new one when not yet listed)
  float value;
  // One entry for each modifier listed after the operation, in the same index order as the start
  // list.
  std::vector<float> expected;
};

class ModifierChances : public ::testing::TestWithParam<ChanceCase> {};

// Builds three separate modifier objects, lists the first few with their starting chances, applies
// one operation and compares the whole list. The modifiers are told apart by pointer, so three of
// the same class still count as three entries.
TEST_P(ModifierChances, ChangeAsTheRulesSay) {
  const ChanceCase& c = GetParam();
  std::vector<Shared<AttackModifier>> mods;
  for (int i = 0; i < 3; ++i) mods.emplace_back(std::make_shared<WaveAttackModifier>());
  AttackModifierCollection collection;
  for (size_t i = 0; i < c.start.size(); ++i) collection.SetPropobility(mods[i], c.start[i]);
  switch (c.op) {
    case ChanceCase::Add:
      collection.AddPropobility(mods[static_cast<size_t>(c.modifier)], c.value);
      break;
    case ChanceCase::Set:
      collection.SetPropobility(mods[static_cast<size_t>(c.modifier)], c.value);
      break;
    case ChanceCase::Normalize:
      collection.Normalize();
      break;
  }
  // Checked first and fatally: a lost or extra entry would otherwise make the loop below compare
  // the wrong set.
  ASSERT_EQ(collection.ModifierProbabilities().size(), c.expected.size());
  for (size_t i = 0; i < c.expected.size(); ++i)
    EXPECT_NEAR(collection.GetPropobility(mods[i].get()), c.expected[i], 1e-4f) << i;
}

// Adding 50 to a listed 50 gives 75, not 100: the addition takes half of the 50 that is still
// missing. Clamping applies only to modifiers already listed, so a new one keeps 130 or 150 as
// given. Normalizing 20 and 60 divides by their sum of 80, giving 25 and 75, while a sum of zero
// is shared out equally.
INSTANTIATE_TEST_SUITE_P(
    Rules, ModifierChances,
    ::testing::Values(ChanceCase{"AddToFiftyGivesSeventyFive", {50}, ChanceCase::Add, 0, 50, {75}},
                      ChanceCase{"AddNewTakesItAsGiven", {50}, ChanceCase::Add, 1, 130, {50, 130}},
                      ChanceCase{"SetListedClampsToHundred", {50}, ChanceCase::Set, 0, 150, {100}},
                      ChanceCase{"SetListedClampsToZero", {50}, ChanceCase::Set, 0, -5, {0}},
                      ChanceCase{"SetNewStoresUnclamped", {}, ChanceCase::Set, 0, 150, {150}},
                      ChanceCase{"NormalizeScalesToHundred", {20, 60}, ChanceCase::Normalize, 0, 0, {25, 75}},
                      ChanceCase{"NormalizeZerosShareEqually", {0, 0}, ChanceCase::Normalize, 0, 0, {50, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModifierDraw, ZeroNeverHundredAlwaysAndNormalizedChancesAreDrawn) {
  Shared<AttackModifier> never(std::make_shared<WaveAttackModifier>());
  Shared<AttackModifier> always(std::make_shared<WaveAttackModifier>());
  Shared<AttackModifier> half(std::make_shared<WaveAttackModifier>());
  AttackModifierCollection collection;
  collection.SetPropobility(never, 0);
  collection.SetPropobility(always, 100);
  collection.SetPropobility(half, 50);
  // A fixed seed makes the draws repeat from run to run, so the counts below do not vary by
  // chance.
  engine::Random random(7);
  int counts[3] = {0, 0, 0};
  ModifierList drawn;
  for (int i = 0; i < 2000; ++i) {
    // The list is handed over uncleared. The exact 2000 expected for the sure modifier holds only
    // if each call replaces what the previous one left there.
    collection.GenerateModifiersToList(drawn, random);
    for (auto& m : drawn) ++counts[m == never ? 0 : m == always ? 1 : 2];
  }
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 2000);
  // Each modifier has its own draw, so this one can appear beside the sure one. The tolerance of
  // 120 is more than five standard deviations, about 22 each for 2000 draws at one half.
  EXPECT_NEAR(counts[2], 1000, 120);

  // A normalized list is what the draw uses: 100 and 50 become 66.7 and 33.3.
  collection.Normalize();
  // The chances 0, 100 and 50 add up to 150, so 2000 draws should now give about 2000 * 100 / 150
  // = 1333 and 2000 * 50 / 150 = 667.
  counts[1] = counts[2] = 0;
  for (int i = 0; i < 2000; ++i) {
    collection.GenerateModifiersToList(drawn, random);
    for (auto& m : drawn) ++counts[m == always ? 1 : 2];
  }
  EXPECT_NEAR(counts[1], 1333, 120);
  EXPECT_NEAR(counts[2], 667, 120);

  // Both modifiers are certain but the array has room for one, so the one listed first takes it
  // and the returned count is 1, not 2.
  AttackModifierCollection sure;
  sure.SetPropobility(always, 100);
  sure.SetPropobility(half, 100);
  Shared<AttackModifier> room[1];
  EXPECT_EQ(sure.GenerateModifiersNonAlloc(room, random), 1) << "stops when the array is full";
  EXPECT_EQ(room[0], always);
}

struct ScaleCase {
  float progress;
  float expected;
};
class WaveScale : public ::testing::TestWithParam<ScaleCase> {};
// The curve runs from 1 at progress 0 to 2 at progress 10, so 5 gives 1.5 and -1 is held at the
// first key's 1. Past the last key the line takes over: 12 * 0.5 + 3 = 9. Progress 10 itself still
// belongs to the curve, since the line would give 8 there.
TEST_P(WaveScale, CurveUpToItsLastKeyThenALine) {
  WaveAttackModifier m;
  m.MultiplayCurve = engine::AnimationCurve::Linear(0, 1, 10, 2);
  m.InfiniteCoef = 0.5f;
  m.InfiniteOffset = 3;
  EXPECT_NEAR(m.ScaleAt(GetParam().progress), GetParam().expected, 1e-4f);
}
INSTANTIATE_TEST_SUITE_P(Waves, WaveScale,
                         ::testing::Values(ScaleCase{-1, 1}, ScaleCase{0, 1}, ScaleCase{5, 1.5f}, ScaleCase{10, 2},
                                           ScaleCase{12, 9}),
                         [](const auto& info) { return testing_support::CaseName("wave", info.param.progress); });

}  // namespace
