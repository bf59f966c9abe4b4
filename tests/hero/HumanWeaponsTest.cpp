/*
 * Drives the hero's weapon controller and combat code directly, and checks the attack state,
 * weapon kind, ammunition answer and alarms that come out. The HumanWeapons fixture spawns a hero
 * on flat ground, fills his weapon slots and lets a second pass before a test body runs. Pistol()
 * switches to the gun's slot and loads it, while Fists() only casts whatever is in hand, so the
 * order of calls decides which weapon a test sees. The alarm test puts a recording registry in
 * place for two hits and takes it out before checking.
 */
#include "combat/AmmoManager.h"
#include "combat/HitEntityRegistry.h"
#include "combat/MeleeWeapon.h"
#include "combat/RangedWeapon.h"
#include "combat/WeaponController.h"
#include "engine/object/SceneObject.h"
#include "engine/time/Time.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

// The hero template's own weapon slots: 0 fists, 2 the pistol.
class HumanWeapons : public HeroFixture {
 protected:
  WeaponController* weapons = nullptr;
  void SetUp() override {
    HeroFixture::SetUp();
    FlatGround();
    SpawnHero(Vector3(0));
    weapons = hero->GetComponent<WeaponController>();
    ASSERT_NE(weapons, nullptr);
    weapons->InstantiateSlots();
    weapons->Initialization();
    Seconds(1.0f);  // past the first cool-downs
  }
  // In hand and loaded: the fixture has no shared reserve.
  RangedWeapon* Pistol() {
    // The slot is chosen first because the gun is then read back as the current weapon. If that
    // weapon is not a ranged one, the cast gives null and so does this method.
    weapons->ChooseSlot(2);
    auto* gun = dynamic_cast<RangedWeapon*>(weapons->CurrentWeapon());
    if (gun) gun->ammoInCartridgeCount = gun->AmmoCartridgeCapacity;
    return gun;
  }
  // Chooses no slot: it gives null when the weapon in hand is not a melee one.
  MeleeWeapon* Fists() { return dynamic_cast<MeleeWeapon*>(weapons->CurrentWeapon()); }
};

enum class Held { Fists, Pistol };
enum class Prep { None, JustAttacked, NoSwings };

// One row of the table. When meleeSwing is true either punch is accepted and the melee field is
// not compared, so FistsSwing can list None there and still expect a swing.
struct RecordCase {
  const char* name;
  Held held;
  bool attack;
  Prep prep;
  RangedAttackState ranged;
  bool meleeSwing;  // a swing state was chosen
  MeleeAttackState melee;
  bool aim, canAttack;
};

class AttackRecord : public HumanWeapons, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(AttackRecord, FollowsTheWeaponInHand) {
  const RecordCase& c = GetParam();
  // The casts give both branches one type, since RangedWeapon and MeleeWeapon pointers do not
  // convert to each other. A null result stays null and is caught by the assertion.
  Weapon* w = c.held == Held::Pistol ? static_cast<Weapon*>(Pistol()) : static_cast<Weapon*>(Fists());
  ASSERT_NE(w, nullptr);
  // Stamping the last attack with the present time puts the weapon at the very start of its
  // cool-down.
  if (c.prep == Prep::JustAttacked) w->lastAttackTime = static_cast<float>(engine::Time::time());
  // With no swing to choose from, the expected record is None without aim, unlike the cool-down
  // row, which keeps Idle and aim.
  if (c.prep == Prep::NoSwings) Fists()->MeleeAnimations.clear();
  const AttackState& r = human->UpdateAttackState(c.attack);
  EXPECT_EQ(r.RangedAttackState, c.ranged);
  EXPECT_EQ(r.RangedWeaponType,
            c.held == Held::Pistol ? static_cast<int>(RangedWeaponType::Pistol) : AttackState::NoRangedWeapon);
  if (c.meleeSwing) {
    EXPECT_TRUE(r.MeleeAttackState == MeleeAttackState::PunchLeft1 ||
                r.MeleeAttackState == MeleeAttackState::PunchRight1);
  } else {
    EXPECT_EQ(r.MeleeAttackState, c.melee);
  }
  EXPECT_EQ(r.Aim, c.aim);
  EXPECT_EQ(r.CanAttack, c.canAttack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AttackRecord,
    ::testing::Values(RecordCase{"NotAttackingKeepsOnlyTheGunKind", Held::Pistol, false, Prep::None,
                                 RangedAttackState::None, false, MeleeAttackState::None, false, false},
                      RecordCase{"LoadedGunShoots", Held::Pistol, true, Prep::None, RangedAttackState::Shoot, false,
                                 MeleeAttackState::None, true, true},
                      RecordCase{"GunOnCooldownAimsButWaits", Held::Pistol, true, Prep::JustAttacked,
                                 RangedAttackState::Idle, false, MeleeAttackState::None, true, false},
                      RecordCase{"FistsSwing", Held::Fists, true, Prep::None, RangedAttackState::None, true,
                                 MeleeAttackState::None, true, true},
                      RecordCase{"FistsOnCooldownStayRaised", Held::Fists, true, Prep::JustAttacked,
                                 RangedAttackState::None, false, MeleeAttackState::Idle, true, false},
                      RecordCase{"NothingToSwingLowersTheFists", Held::Fists, true, Prep::NoSwings,
                                 RangedAttackState::None, false, MeleeAttackState::None, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HumanWeapons, SwimmingTakesTheFists) {
  // Fists are the weapon in hand after the set-up, so the gun must be drawn first or a switch to
  // fists could not be told from no change.
  Pistol();
  ASSERT_EQ(human->GetWeaponType(), WeaponArchetype::Ranged);
  human->Human::Swim();  // the humanoid's step: the hero's own swims only in deep water
  ASSERT_NE(weapons->CurrentWeapon(), nullptr);
  EXPECT_EQ(weapons->CurrentWeapon()->gameObject()->name, WeaponController::FistsName);
  EXPECT_EQ(human->GetWeaponType(), WeaponArchetype::Melee);
}

TEST_F(HumanWeapons, AGunWithoutAmmunitionHasNoneToAttackWith) {
  RangedWeapon* gun = Pistol();
  EXPECT_TRUE(human->CheckWeaponAmmoExist());
  // Rounds can sit in three places. All three are emptied, so that none of them can still make the
  // check succeed.
  gun->ammoInCartridgeCount = 0;
  gun->AmmoOutOfCartridgeCount = 0;
  gun->AmmoContainer.Reset();
  EXPECT_FALSE(human->CheckWeaponAmmoExist());
  weapons->ActivateFists();
  EXPECT_TRUE(human->CheckWeaponAmmoExist()) << "fists never run out";
}

// Records the alarms a hit raises.
class Alarms : public HitEntityRegistry {
 public:
  struct Raised {
    HitEntity* disturber;
    HitEntity* victim;
    float range;
  };
  std::vector<Raised> raised;
  void Register(HitEntity*) override {}
  void OnDeath(HitEntity*) override {}
  // Keeps the two entity pointers without owning them and drops the position, which no check here
  // uses.
  void OverallAlarm(HitEntity* d, HitEntity* v, const Vector3&, float r) override { raised.push_back({d, v, r}); }
};

TEST_F(HumanWeapons, AHitBySomebodyAlarmsTheStreetAndAnAccidentDoesNot) {
  Alarms alarms;
  HitEntityRegistry::Install(&alarms);
  auto* attacker = rt.world().CreateObject("Attacker")->AddComponent<HitEntity>();
  const float before = human->Health.Current;
  human->OnHit(DamageType::Instant, attacker, 5, Position(), Vector3(0, 0, 1), 0);
  human->OnHit(DamageType::Collision, nullptr, 5, Position(), Vector3(0, 0, 1), 0);
  // Taken out before the checks: the registry is a local object installed by address, and a
  // failing ASSERT would leave the function at once with it still installed.
  HitEntityRegistry::Install(nullptr);
  EXPECT_LT(human->Health.Current, before) << "the damage is dealt first";
  // Only the first hit names an attacker, so the collision must add no second entry. The assertion
  // also guards the indexing below.
  ASSERT_EQ(alarms.raised.size(), 1u);
  EXPECT_EQ(alarms.raised[0].disturber, attacker);
  EXPECT_EQ(alarms.raised[0].victim, human);
  EXPECT_FLOAT_EQ(alarms.raised[0].range, Human::AlarmShoutRange);
}

}  // namespace
}  // namespace hero_test
