/*
 * Checks how fists held by a WeaponController time their swings, whom their damage trigger hurts
 * and when an attack raises an alarm. Arm has to run before the other helpers, since it fills the
 * holder, weapon and victim that they read. Swing then asks for the punch, Seconds lets game time
 * reach or pass the damage window, and Touch hands a collider straight to the trigger, so no
 * physical contact is needed. The expected times follow from the 0.8 s swing and the 1 s delay,
 * each divided by the attack speed stat.
 */
#include "combat/BodyPartDamageReciever.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/time/Time.h"
#include "tests/combat/WeaponsFixture.h"

namespace weapons_test {
namespace {

// The hero with fists of one swing, 0.8 s long, 1 s between swings, in hand.
class SwingTest : public WeaponsFixture {
 protected:
  TestHero* hero = nullptr;
  WeaponController* holder = nullptr;
  MeleeWeapon* fists = nullptr;
  HitEntity* victim = nullptr;

  // The stats go in before UpdatePlayerStats, which brings them to the weapon. For an owner that
  // is no TestHero speedStat is ignored. A second call replaces holder, weapon and victim, so the
  // helpers then act for the latest owner.
  void Arm(HitEntity* owner, float speedStat) {
    if (auto* h = dynamic_cast<TestHero*>(owner)) {
      h->SetStat(StatsList::MeleeWeaponAttackSpeed, speedStat);
      h->SetStat(StatsList::MeleeWeaponDamage, 1);
    }
    holder = owner->GetComponent<WeaponController>();
    fists = MakeMelee(owner->gameObject(), {MeleeAttackState::PunchRight1}, 0.8f, 1.0f, 10);
    WeaponSlot slot;
    slot.WeaponInstance = fists;
    holder->WeaponSet.Slots.push_back(slot);
    holder->Initialization();
    holder->UpdatePlayerStats();
    victim = MakeDummy("Victim", owner->transform()->position() + Vector3(0, 0, 1));
  }
  // Reads entry 0, so MeleeAnimations must not be empty here.
  MeleeDamageTrigger* Trigger() const { return fists->MeleeAnimations[0].DamageTrigger.Get(); }
  void Touch() { Trigger()->OnTriggerEnter(victim->GetComponent<engine::Collider>()); }
  void Swing() { holder->MeleeWeaponAttack(static_cast<int>(MeleeAttackState::PunchRight1)); }
};

// Speed 2 turns the 0.8 s swing into 0.4 s, and a fifth of that is 0.08 s. The checks at 0.06,
// 0.12, 0.36 and 0.42 s therefore fall just before and just after the opening and the close.
TEST_F(SwingTest, AtAttackSpeedTwoTheWindowAndTheDelayAreHalved) {
  Arm(MakeHero(), 2);
  EXPECT_FLOAT_EQ(fists->AttackDelay, 0.5f);
  EXPECT_FLOAT_EQ(fists->MeleeAnimations[0].AnimationLength, 0.4f);
  Swing();
  EXPECT_FALSE(Trigger()->IsOpen());
  Seconds(0.06f);
  EXPECT_FALSE(Trigger()->IsOpen()) << "opens after a fifth of the 0.4 s swing";
  Seconds(0.06f);
  EXPECT_TRUE(Trigger()->IsOpen());
  Seconds(0.24f);
  EXPECT_TRUE(Trigger()->IsOpen()) << "open until the end of the swing";
  Seconds(0.06f);
  EXPECT_FALSE(Trigger()->IsOpen());
}

struct SpeedCase {
  const char* name;
  float setUpStat;
  float laterStat;
  float delay;
};

class AttackSpeed : public SwingTest, public ::testing::WithParamInterface<SpeedCase> {};

// Starting from 1 s, stat 2 gives 1 / 2 = 0.5 s. Going back from 2 to 1.5 would give 0.67 s, but
// the shorter delay stays. Stats of 0 and -1 leave the full 1 s.
TEST_P(AttackSpeed, ScalesTheDelayOnlyUpwards) {
  const SpeedCase& c = GetParam();
  TestHero* h = MakeHero();
  Arm(h, c.setUpStat);
  h->SetStat(StatsList::MeleeWeaponAttackSpeed, c.laterStat);
  fists->UpdateStats(h->stats);
  EXPECT_FLOAT_EQ(fists->AttackDelay, c.delay);
}

INSTANTIATE_TEST_SUITE_P(Stats, AttackSpeed,
                         ::testing::Values(SpeedCase{"Faster", 1, 2, 0.5f}, SpeedCase{"SlowerIsIgnored", 2, 1.5f, 0.5f},
                                           SpeedCase{"ZeroStatLeavesItUnscaled", 0, 0, 1.0f},
                                           SpeedCase{"NegativeStatLeavesItUnscaled", -1, -1, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwingTest, AVictimIsHurtOncePerWindow) {
  Arm(MakeHero(), 1);
  Swing();
  // At speed 1 the window runs from 0.16 s to 0.8 s, so 0.3 s is well inside it.
  Seconds(0.3f);
  ASSERT_TRUE(Trigger()->IsOpen());
  Touch();
  Touch();
  EXPECT_FLOAT_EQ(victim->Health.Current, 90);
  // At 1.3 s both the first window and the 1 s delay are over, so a new swing can open a new
  // window.
  Seconds(1.0f);
  Swing();
  Seconds(0.3f);
  Touch();
  EXPECT_FLOAT_EQ(victim->Health.Current, 80) << "the next window forgets the last one's victims";
}

TEST_F(SwingTest, AClosedTriggerAndAFriendHurtNobody) {
  Arm(MakeHero(), 1);
  // No swing has begun yet, so even a proper foe must stay unhurt.
  Touch();
  EXPECT_FLOAT_EQ(victim->Health.Current, 100);
  HitEntity* friendly = MakeDummy("Friend", Vector3(2, 0, 0), Faction::Player);
  Swing();
  Seconds(0.3f);
  Trigger()->OnTriggerEnter(friendly->GetComponent<engine::Collider>());
  Trigger()->OnTriggerEnter(hero ? hero->GetComponent<engine::Collider>() : nullptr);
  EXPECT_FLOAT_EQ(friendly->Health.Current, 100);
}

// A person of two limbs, each a body part that hands its damage to the person.
struct Body {
  HitEntity* person;
  engine::Collider* limbs[2];
};

TEST_F(SwingTest, ASwingThroughABodysLimbsHurtsItsOwnerOnceAndAFriendsLimbIsNoFoe) {
  Arm(MakeHero(), 1);
  auto makeBody = [&](const char* name, const Vector3& at, Faction faction) {
    Body b{MakeDummy(name, at, faction), {}};
    for (int i = 0; i < 2; ++i) {
      engine::SceneObject* limb = rt.world().CreateObject(std::string(name) + " limb", b.person->transform());
      // i * 2 - 1 is -1 and then 1, which puts the limbs at x -0.4 and 0.4.
      limb->transform()->SetLocalPosition(Vector3(0.4f * static_cast<float>(i * 2 - 1), 1, 0));
      b.limbs[i] = limb->AddComponent<engine::BoxCollider>();
      limb->AddComponent<BodyPartDamageReciever>()->RerouteEntity = b.person;
    }
    return b;
  };
  const Body foe = makeBody("Foe", Vector3(0, 0, 1), Faction::Civilian);
  const Body mate = makeBody("Mate", Vector3(1, 0, 1), Faction::Player);
  Swing();
  Seconds(0.3f);
  ASSERT_TRUE(Trigger()->IsOpen());
  // The limbs enter before the trunk, so the first hit comes by way of a body part and the two
  // later contacts must be recognised as the same person.
  for (const Body* b : {&foe, &mate}) {
    for (engine::Collider* limb : b->limbs) Trigger()->OnTriggerEnter(limb);
    Trigger()->OnTriggerEnter(b->person->GetComponent<engine::Collider>());
  }
  EXPECT_FLOAT_EQ(foe.person->Health.Current, 90) << "two limbs and the trunk are one person, hit once";
  EXPECT_FLOAT_EQ(mate.person->Health.Current, 100) << "a friend's limb is the friend's";
}

TEST_F(SwingTest, OnCooldownTheStateIsIdleThenASwingIsChosen) {
  Arm(MakeHero(), 1);
  Seconds(1.05f);
  EXPECT_EQ(fists->GetMeleeAttackState(), static_cast<int>(MeleeAttackState::PunchRight1));
  Swing();
  EXPECT_EQ(fists->GetMeleeAttackState(), static_cast<int>(MeleeAttackState::Idle));
  Seconds(1.05f);
  EXPECT_EQ(fists->GetMeleeAttackState(), static_cast<int>(MeleeAttackState::PunchRight1));
  // Comes last because Trigger() could not be used afterwards. With no swing to choose from, the
  // answer is None rather than Idle.
  fists->MeleeAnimations.clear();
  EXPECT_EQ(fists->GetMeleeAttackState(), static_cast<int>(MeleeAttackState::None));
}

TEST_F(SwingTest, TheHeroesSwingRaisesAFiveMetreAlarmAnNpcsNone) {
  Arm(MakeNpc(Vector3(5, 0, 0)), 1);
  Swing();
  EXPECT_TRUE(registry.alarms.empty());
  TestHero* h = MakeHero();
  Arm(h, 1);
  // The fists hold PunchRight1 alone, so this kick finds no swing to play.
  holder->MeleeWeaponAttack(static_cast<int>(MeleeAttackState::HighKickLeft1));
  ASSERT_EQ(registry.alarms.size(), 1u) << "raised even when no swing matched";
  EXPECT_EQ(registry.alarms[0].disturber, h);
  EXPECT_EQ(registry.alarms[0].victim, nullptr);
  EXPECT_FLOAT_EQ(registry.alarms[0].range, MeleeWeapon::AlarmRange);
}

TEST_F(SwingTest, PuttingTheWeaponAwayClosesAnOpenWindow) {
  Arm(MakeHero(), 1);
  Swing();
  Seconds(0.3f);
  ASSERT_TRUE(Trigger()->IsOpen());
  fists->DeInit();
  EXPECT_FALSE(Trigger()->IsOpen());
  EXPECT_FALSE(Trigger()->gameObject()->activeSelf());
  // By now 1.3 s have passed since the swing began, so its own timing has run out without opening
  // the trigger again.
  Seconds(1.0f);
  EXPECT_FALSE(Trigger()->IsOpen());
}

}  // namespace
}  // namespace weapons_test
