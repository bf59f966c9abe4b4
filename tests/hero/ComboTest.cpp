// Kill combos, the combo meter, the buffs and the special weapon's triggers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/RangedWeapon.h"
#include "combat/WorldBodies.h"
#include "engine/object/World.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "hero/ComboBuffs.h"
#include "hero/ComboManager.h"
#include "hero/ComboVFX.h"
#include "hero/Player.h"
#include "hero/SpecialWeaponComboController.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/hero/HeroFixture.h"
#include "tests/testing/CaseName.h"

namespace hero_test {
namespace {

using Info = ComboManager::ComboInfo;

// Put beside a HitEntity, it makes the combo manager take that entity for a vehicle. The null body
// is enough, since these tests need only the type.
class FakeVehicle : public engine::Behaviour, public VehicleBody {
 public:
  engine::Rigidbody* MainRigidbody() const override { return nullptr; }
  Kind BodyKind() const override { return Kind::Car; }
};

// A buff that counts its stack changes.
class CountingBuff : public ComboManager::BaseComboEffect {
 public:
  // Counts the calls themselves, apart from CurrStacks(), so a test can tell a stack that was
  // added from a count that was merely set.
  int added = 0, cleared = 0;
  void AddStackEffect() override { ++added; }
  void ClearStacksEffects() override { ++cleared; }
};

// Builds a manager with its meter and records both combo events in order of arrival. Tests feed
// kills straight to ComboCount and read the last record.
class Combos : public HeroFixture {
 protected:
  ComboManager* manager = nullptr;
  PlayerInteractionsManager* facade = nullptr;
  std::vector<Info> overall, weapon;
  engine::SceneObject *panel = nullptr, *caption = nullptr, *bar = nullptr;

  void SetUp() override {
    // The base goes first, since the objects below are created in the world it prepares.
    HeroFixture::SetUp();
    facade = rt.world().CreateObject("Facade")->AddComponent<PlayerInteractionsManager>();
    engine::SceneObject* o = rt.world().CreateObject("ComboManager");
    manager = o->AddComponent<ComboManager>();
    // With the automatic window off, the window is the 3 s set below and does not depend on a
    // number of pedestrians.
    manager->AutoCalculateMaxTime = false;
    manager->MaxTimeBetweenKills = 3;
    panel = rt.world().CreateObject("Panel");
    caption = rt.world().CreateObject("Caption");
    bar = rt.world().CreateObject("Slider");
    manager->ComboPanel = panel;
    manager->ComboMeterText = caption->AddComponent<engine::ui::Text>();
    manager->ComboMeterSlider = bar->AddComponent<engine::ui::Slider>();
    // The event passes its info by reference; the list keeps a copy, so later changes by the
    // manager do not rewrite earlier records.
    manager->OverallComboEvent.Add([this](Info& i) { overall.push_back(i); });
    manager->WeaponComboEvent.Add([this](Info& i) { weapon.push_back(i); });
  }
  // Only the killing weapon is filled in. The entity never takes damage; it just stands for a
  // finished kill.
  HitEntity* Enemy(WeaponNameList killedBy) {
    auto* e = rt.world().CreateObject("Enemy")->AddComponent<HitEntity>();
    e->KilledByAbillity = killedBy;
    return e;
  }
  // For tests whose buffs act on the player. The ground comes first so that he has something to
  // stand on, and the facade must know him before a buff starts.
  Player* Hero() {
    FlatGround();
    SpawnHero(Vector3(0));
    auto* player = hero->GetComponent<Player>();
    facade->SetPlayer(player, player);
    return player;
  }
  std::string Caption() const { return manager->ComboMeterText->text; }
};

// The gap is the time between the two kills; the last two numbers are the multipliers expected
// after the second one.
struct KillCase {
  const char* name;
  WeaponNameList first, second;
  float gap;
  int overall, weapon;
};
class KillPairs : public Combos, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillPairs, ASecondKillWithinTheWindowRaisesTheMultipliers) {
  const KillCase& c = GetParam();
  // Moves the clock off zero, because a kill time of 0 looks the same as no kill at all.
  rt.StepFrames(2);
  manager->ComboCount(Enemy(c.first));
  rt.StepSeconds(c.gap);
  manager->ComboCount(Enemy(c.second));
  // Both kills must have raised the event, even when the second starts a new combo; only then does
  // the last record belong to the second kill.
  ASSERT_EQ(overall.size(), 2u);
  EXPECT_EQ(overall.back().ComboMultiplier, c.overall);
  EXPECT_EQ(weapon.back().ComboMultiplier, c.weapon);
  EXPECT_EQ(weapon.back().WeaponNameInList, c.second);
}

// Another weapon keeps the overall combo going, 2, but starts its own at 1. After 3.5 s the 3 s
// window has closed and both start again at 1.
INSTANTIATE_TEST_SUITE_P(
    Kills, KillPairs,
    ::testing::Values(KillCase{"SameWeapon", WeaponNameList::Rifle, WeaponNameList::Rifle, 0.5f, 2, 2},
                      KillCase{"OtherWeapon", WeaponNameList::Rifle, WeaponNameList::Pistol, 0.5f, 2, 1},
                      KillCase{"KickThenKick", WeaponNameList::SuperKick, WeaponNameList::SuperKick, 0.5f, 2, 2},
                      KillCase{"AfterTheWindow", WeaponNameList::Rifle, WeaponNameList::Rifle, 3.5f, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Combos, AVehicleKillChangesNothingAndKillsInAVehicleRaiseOnlyTheOverallEvent) {
  rt.StepFrames(2);
  manager->ComboCount(Enemy(WeaponNameList::Rifle));
  // Lets a second pass, so that a vehicle kill which wrongly moved the kill time would show a
  // delay near 0 instead of 1.
  rt.StepSeconds(1);
  HitEntity* car = Enemy(WeaponNameList::None);
  car->gameObject()->AddComponent<FakeVehicle>();
  manager->ComboCount(car);
  EXPECT_EQ(overall.size(), 1u);
  EXPECT_NEAR(manager->KillingDellay(), 1.0f, 0.05f) << "not even the kill time moved";
  // From the driver's seat the rifle kill still falls inside the 3 s window, so the overall
  // multiplier goes to 2 while the weapon list stays at its one record.
  facade->sitInVehicle = true;
  manager->ComboCount(Enemy(WeaponNameList::Rifle));
  EXPECT_EQ(overall.size(), 2u);
  EXPECT_EQ(weapon.size(), 1u);
  EXPECT_EQ(overall.back().ComboMultiplier, 2);
}

struct WindowCase {
  int pedestrians;
  float mult;
  float window;
};
// The calculation is static, so neither the hero nor a manager is set up.
class AutoWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(AutoWindow, TheWindowIsNinetySecondsOverThePedestriansInWholeSeconds) {
  const WindowCase c = GetParam();
  EXPECT_FLOAT_EQ(ComboManager::CalculatedMaxTime(c.pedestrians, c.mult), c.window);
}

// 90 over 7 is 12.86 and gives 12, so the fraction is dropped and not rounded. With 4 pedestrians
// and a factor of 0.5, 11.25 gives 11. No pedestrians gives 0 instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Counts, AutoWindow,
                         ::testing::Values(WindowCase{5, 1, 18}, WindowCase{7, 1, 12}, WindowCase{3, 1, 30},
                                           WindowCase{10, 1, 9}, WindowCase{4, 0.5f, 11}, WindowCase{0, 1, 0}),
                         [](const auto& info) {
                           // The cases carry no name, so it is made of both numbers. Each pair
                           // must occur once, as gtest refuses duplicate names.
                           return testing_support::CaseName("Pedestrians", info.param.pedestrians, "Factor",
                                                            info.param.mult);
                         });

TEST_F(Combos, CaptionUpdatesWithinTheCooldownAreDroppedButHidingNeverIs) {
  // Past the window with no combo running, each frame hides the meter, and
  // that hiding counts as an update.
  rt.StepSeconds(3.5f);
  manager->UpdateComboMeter(1, "Rifle", false);
  EXPECT_FALSE(panel->activeSelf()) << "the same game time as this frame's hiding";
  // Starts a combo, which keeps the next frame from hiding the meter again.
  manager->ComboCount(Enemy(WeaponNameList::Rifle));
  rt.StepFrames(1);
  manager->UpdateComboMeter(2, "Rifle", false);
  EXPECT_TRUE(panel->activeSelf()) << "a running combo is left alone by the frame";
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_EQ(Caption(), "X2 COMBO with Rifle");
  // No frame has run since the last update, so no game time has passed and the new caption is
  // dropped.
  manager->UpdateComboMeter(3, "Rifle", false);
  EXPECT_EQ(Caption(), "X2 COMBO with Rifle") << "within the cooldown";
  // Still the same instant, but with the last argument true the meter is hidden in spite of the
  // cooldown, and its text is cleared.
  manager->UpdateComboMeter(0, "", true);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_EQ(Caption(), "");
}

TEST_F(Combos, AnyWeaponsCaptionNamesTheWeaponOnlyWhenItHasAName) {
  auto* controller = rt.world().CreateObject("Any")->AddComponent<SpecialWeaponComboController>();
  // Without the tie to one weapon, the caption follows the overall combo: the pistol kill below
  // shows X2 although the first kill was made without it.
  controller->WeaponDependent = false;
  rt.StepFrames(2);
  manager->ComboCount(Enemy(WeaponNameList::None));
  EXPECT_EQ(Caption(), "X1 COMBO") << "the fists have no name to show";
  // Time has to pass between the kills, or the second caption would fall within the cooldown of
  // the first.
  rt.StepFrames(2);
  manager->ComboCount(Enemy(WeaponNameList::Pistol));
  EXPECT_EQ(Caption(), "X2 COMBO with Pistol");
}

TEST_F(Combos, TheSliderShowsTheTimeLeftAndAWindowOfZeroGivesZero) {
  // Time left over a window of 0 would be 0 over 0, which is NaN and would reach the slider.
  manager->MaxTimeBetweenKills = 0;
  rt.StepFrames(0);
  // No frame is run in this test, so Start and Update are called by hand and the clock stays at
  // the kill time.
  manager->Start();
  // A kill at the very start of the game: the kill time is 0, as if idle.
  manager->ComboCount(Enemy(WeaponNameList::Rifle));
  manager->UpdateComboMeter(1, "Rifle", false);
  manager->Update();
  EXPECT_FALSE(std::isnan(manager->ComboMeterSlider->value()));
  EXPECT_FLOAT_EQ(manager->ComboMeterSlider->value(), 0);
}

TEST_F(Combos, TheSliderEmptiesOverTheWindowAndTheMeterHidesAtItsEnd) {
  rt.StepFrames(2);
  manager->ComboCount(Enemy(WeaponNameList::Rifle));
  rt.StepSeconds(0.05f);
  manager->UpdateComboMeter(1, "Rifle", false);
  rt.StepSeconds(1.5f);
  // 1.55 s of the 3 s have gone, which leaves 1.45 / 3 = 0.48, inside the tolerance around one
  // half.
  EXPECT_NEAR(manager->ComboMeterSlider->value(), 0.5f, 0.03f);
  // Brings the total to 3.15 s, just past the window. The multiplier then reads 0, the value for
  // no combo.
  rt.StepSeconds(1.6f);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(manager->OverallComboInfo().ComboMultiplier, 0);
}

// ---------------------------------------------------------------- buffs

struct StackCase {
  // The multiplier handed in, the stack count expected after the start, and how often a stack
  // effect was added.
  int multiplier;
  int stacks;
  int added;
};
class StackCount : public Combos, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackCount, AMultiplierAsStackCountAddsOneStackOnlyBelowTheMaximum) {
  const StackCase c = GetParam();
  auto* buff = rt.world().CreateObject("Buff")->AddComponent<CountingBuff>();
  // The multiplier is taken as the stack count first, and the start then adds its own stack if
  // there is room: 3 becomes 4 with one call.
  buff->MultAsStackCount = true;
  buff->MaxStacks = 5;
  Info info;
  info.ComboMultiplier = c.multiplier;
  buff->StartEffect(info);
  EXPECT_EQ(buff->CurrStacks(), c.stacks);
  EXPECT_EQ(buff->added, c.added);
  // A start at the maximum still makes the buff run, even though it adds nothing.
  EXPECT_TRUE(buff->IsActive());
}

// With a maximum of 5, a multiplier of 4 still gains one stack and 5 gains none. 7 stays 7: the
// maximum stops the adding but does not cut the count down.
INSTANTIATE_TEST_SUITE_P(Multipliers, StackCount,
                         ::testing::Values(StackCase{3, 4, 1}, StackCase{4, 5, 1}, StackCase{5, 5, 0},
                                           StackCase{7, 7, 0}),
                         [](const auto& info) { return testing_support::CaseName("X", info.param.multiplier); });

// The stop time is counted from the first start, not from the restart.
struct DurationCase {
  bool stackable;
  float stopsAfter;
};
class BuffDuration : public Combos, public ::testing::WithParamInterface<DurationCase> {};

// Relies on the buff's default duration of 5 s. Restarted after 1 s, a stackable buff ends at 5 +
// 5 = 10 and the other at 1 + 5 = 6.
TEST_P(BuffDuration, ARestartMovesTheStopFromNowOrFromTheRunningStop) {
  const DurationCase c = GetParam();
  auto* buff = rt.world().CreateObject("Buff")->AddComponent<CountingBuff>();
  buff->StackableDuration = c.stackable;
  rt.StepFrames(2);
  buff->StartEffect();
  rt.StepSeconds(1);
  buff->StartEffect();
  // Checks just before and just after the expected stop. For 10 this waits 8.9 s, which makes 9.9
  // in all, and the next step reaches 10.1.
  rt.StepSeconds(c.stopsAfter - 1 - 0.1f);
  EXPECT_TRUE(buff->IsActive());
  rt.StepSeconds(0.2f);
  EXPECT_FALSE(buff->IsActive());
  // Two starts end in a single clearing; the first start's stop time must not fire as well.
  EXPECT_EQ(buff->cleared, 1);
}

INSTANTIATE_TEST_SUITE_P(Restarts, BuffDuration, ::testing::Values(DurationCase{true, 10}, DurationCase{false, 6}),
                         [](const auto& info) { return std::string(info.param.stackable ? "Stackable" : "FromNow"); });

TEST_F(Combos, AFinisherStopsTheWeaponsBuffsStartsItselfAndBlocksCombosForItsDuration) {
  // The weapon, its controller and the burst share one object, while the finisher sits on another
  // and is reached through the trigger list.
  engine::SceneObject* gun = rt.world().CreateObject("Gun");
  auto* rifle = gun->AddComponent<RangedWeapon>();
  rifle->WeaponNameInList = WeaponNameList::Rifle;
  rifle->Name = "Rifle";
  auto* controller = gun->AddComponent<SpecialWeaponComboController>();
  auto* burst = gun->AddComponent<CountingBuff>();
  auto* finisher = rt.world().CreateObject("Finisher")->AddComponent<CountingBuff>();
  finisher->IsFinisher = true;
  finisher->EffectDuration = 2;
  // The burst is due from the first kill and the finisher from the third, so the third kill meets
  // both triggers and shows which one wins.
  controller->comboEffectTriggers.resize(2);
  controller->comboEffectTriggers[0].ComboTriggerMultiplier = 1;
  controller->comboEffectTriggers[0].ComboEffects.emplace_back(burst);
  controller->comboEffectTriggers[1].ComboTriggerMultiplier = 3;
  controller->comboEffectTriggers[1].ComboEffects.emplace_back(finisher);
  rt.StepFrames(2);
  for (int i = 0; i < 2; ++i) {
    manager->ComboCount(Enemy(WeaponNameList::Rifle));
    // Keeps the kills inside the window while giving each caption a later game time than the one
    // before.
    rt.StepSeconds(0.2f);
  }
  EXPECT_TRUE(burst->IsActive());
  EXPECT_EQ(Caption(), "X2 COMBO with Rifle");
  manager->ComboCount(Enemy(WeaponNameList::Rifle));
  EXPECT_FALSE(burst->IsActive()) << "stopped by the finisher after its own restart";
  EXPECT_TRUE(finisher->IsActive());
  EXPECT_FALSE(controller->comboAllowed);
  // Only 0.2 s of the finisher's 2 s have passed, so the next rifle kill must be ignored.
  rt.StepSeconds(0.2f);
  manager->ComboCount(Enemy(WeaponNameList::Rifle));
  EXPECT_FALSE(burst->IsActive()) << "blocked while the finisher cools down";
  EXPECT_FALSE(panel->activeSelf());
  // 2.2 s after the finisher began, its time is over and combos are allowed again.
  rt.StepSeconds(2);
  EXPECT_TRUE(controller->comboAllowed);
  EXPECT_EQ(manager->WeaponComboInfo().ComboMultiplier, 0) << "the weapon combo starts from zero";
  // The controller belongs to the rifle, so a pistol kill must neither start its burst nor bring
  // the panel back.
  manager->ComboCount(Enemy(WeaponNameList::Pistol));
  EXPECT_FALSE(burst->IsActive()) << "another weapon's kill";
  EXPECT_FALSE(panel->activeSelf());
}

// ---------------------------------------------------------------- buffs on the hero

TEST_F(Combos, HealthPerKillGoesThroughTheHerosHealingAndNeverPastTheMaximum) {
  Player* player = Hero();
  player->Health.Setup(180, 200);
  auto* regen = rt.world().CreateObject("Regen")->AddComponent<HPRegenCombo>();
  Info info;
  info.ComboMultiplier = 4;  // 20 % of 200
  regen->StartEffect(info);
  // 20 % of 200 is 40, and 180 + 40 would be 220; the healing stops at the maximum.
  EXPECT_FLOAT_EQ(player->Health.Current, 200);
  // The healing is done at once, so the buff does not stay active.
  EXPECT_FALSE(regen->IsActive());
}

TEST_F(Combos, KnockDownImmunityLowersOnlyWhatItRaised) {
  Player* player = Hero();
  auto* immune = rt.world().CreateObject("Immune")->AddComponent<ImuneToFallCombo>();
  // Only the collision immunity is asked for, which is why the explosion one must stay down.
  immune->CollisionInvul = true;
  immune->MaxStacks = 3;
  player->SetRDCollInvul(true);  // the flight's own immunity
  immune->StartEffect();
  immune->StartEffect();
  EXPECT_TRUE(player->RDCollInvul());
  EXPECT_FALSE(player->RDExpInvul());
  immune->StopEffect();
  EXPECT_TRUE(player->RDCollInvul()) << "the flight still holds it";
  // The buff has already stopped. A second stop must not lower anything again, or it would take
  // away the immunity the flight holds.
  immune->StopEffect();
  player->SetRDCollInvul(false);  // the flight ends
  EXPECT_FALSE(player->RDCollInvul()) << "nothing left raised by the buff";
  // A fresh run after the extra stop has to balance as well: one raise, one lowering, nothing
  // left.
  immune->StartEffect();
  immune->StopEffect();
  EXPECT_FALSE(player->RDCollInvul());
}

TEST_F(Combos, SpeedAndDefenceComeBackAsTheyWereAtTheStartAndKeepLaterUpgrades) {
  Player* player = Hero();
  AnimationController* c = player->AnimController();
  auto* speed = rt.world().CreateObject("Speed")->AddComponent<SpeedBurstCombo>();
  speed->MaxStacks = 2;
  speed->SpeedPercentPerStack = 50;
  auto* defence = rt.world().CreateObject("Defence")->AddComponent<DefenceBurstCombo>();
  defence->DefencePerStack.SetValue(DamageType::Bullet, 0.1f);
  player->Defence.SetValue(DamageType::Bullet, 0.2f);
  // Read before any buff starts, as the base for every speed expected below.
  const float air = c->AirSpeed();
  speed->StartEffect();
  speed->StartEffect();
  defence->StartEffect();
  // Two stacks of 50 % add up to 100 % of the starting speed, so it doubles. Applied one on top of
  // the other they would give 2.25 times. The defence goes from 0.2 to 0.3 with one stack.
  EXPECT_FLOAT_EQ(c->AirSpeed(), air * 2);
  EXPECT_FLOAT_EQ(player->Defence.GetValue(DamageType::Bullet), 0.3f);
  speed->StopEffect();
  defence->StopEffect();
  EXPECT_FLOAT_EQ(c->AirSpeed(), air);
  EXPECT_FLOAT_EQ(player->Defence.GetValue(DamageType::Bullet), 0.2f);
  // An upgrade between two runs; a stop of a stopped buff (death, a car) keeps it.
  c->SetAirSpeed(air + 1);
  player->Defence.SetValue(DamageType::Bullet, 0.4f);
  // These stops must not write back the values saved at the first start, or the upgrade would be
  // lost.
  speed->StopEffect();
  defence->StopEffect();
  EXPECT_FLOAT_EQ(c->AirSpeed(), air + 1);
  EXPECT_FLOAT_EQ(player->Defence.GetValue(DamageType::Bullet), 0.4f);
  // A new run takes the upgraded values as its base: one stack gives one and a half times the new
  // speed, and 0.4 + 0.1 = 0.5 defence.
  speed->StartEffect();
  defence->StartEffect();
  EXPECT_FLOAT_EQ(c->AirSpeed(), (air + 1) * 1.5f);
  EXPECT_FLOAT_EQ(player->Defence.GetValue(DamageType::Bullet), 0.5f);
  speed->StopEffect();
  defence->StopEffect();
  EXPECT_FLOAT_EQ(c->AirSpeed(), air + 1);
  EXPECT_FLOAT_EQ(player->Defence.GetValue(DamageType::Bullet), 0.4f);
}

TEST_F(Combos, TheDamageBurstRaisesTheLinkedWeaponAndPutsItBack) {
  engine::SceneObject* gun = rt.world().CreateObject("Gun");
  auto* rifle = gun->AddComponent<RangedWeapon>();
  rifle->Damage = 20;
  gun->AddComponent<SpecialWeaponComboController>();
  engine::SceneObject* combos = rt.world().CreateObject("Combos");
  // The burst sits on a child of the gun, so its weapon is found through the parent. The link is
  // made before the component is added and before any frame runs.
  combos->transform()->SetParent(gun->transform());
  auto* burst = combos->AddComponent<DamageBurstCombo>();
  burst->MaxStacks = 3;
  burst->DamagePercentPerStack = 25;
  rt.StepFrames(2);
  Info info;
  // A multiplier of 2 plus the start's own stack makes 3 stacks, the maximum. 3 times 25 % of 20
  // is 15, hence 35.
  info.ComboMultiplier = 2;
  burst->MultAsStackCount = true;
  burst->StartEffect(info);
  EXPECT_FLOAT_EQ(rifle->Damage, 35);
  burst->StopEffect(info);
  EXPECT_FLOAT_EQ(rifle->Damage, 20);
}

TEST_F(Combos, ABuffsTrailedEffectRunsForTheBuffsTimeAndThrowsItsOneShotParticles) {
  auto* buff = rt.world().CreateObject("Buff")->AddComponent<CountingBuff>();
  buff->EffectDuration = 2;
  auto* fx = rt.world().CreateObject("FX")->AddComponent<TrailedComboVFX>();
  auto* burst = rt.world().CreateObject("Burst")->AddComponent<engine::ParticleSystem>();
  fx->OneshotParticles.emplace_back(burst);
  engine::SceneObject* trail = rt.world().CreateObject("Trail");
  fx->Trails.emplace_back(trail->AddComponent<engine::TrailRenderer>());
  // Starts hidden, so seeing it active later proves that the effect switched it on.
  trail->SetActive(false);
  // Linked before the first frames, because the buff has passed its duration on to the effect by
  // the time they are over.
  buff->VFX = fx;
  rt.StepFrames(2);
  EXPECT_FLOAT_EQ(fx->EffectDuration, 2) << "the buff's time is the effect's";
  buff->StartEffect();
  EXPECT_TRUE(fx->IsActive());
  EXPECT_TRUE(trail->activeSelf());
  EXPECT_EQ(burst->particleCount(), 1);
  // 0.2 s past the duration of 2, the buff, its effect and the trail must all have ended.
  rt.StepSeconds(2.2f);
  EXPECT_FALSE(buff->IsActive());
  EXPECT_FALSE(fx->IsActive());
  EXPECT_FALSE(trail->activeSelf());
}

}  // namespace
}  // namespace hero_test
