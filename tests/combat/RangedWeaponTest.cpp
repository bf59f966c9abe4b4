/*
 * Exercises guns held by a test hero: firing states, cool-downs, reloads, scatter, stamina costs,
 * shared ammunition and the side effects of a shot. The fixture installs a fake aiming service, so
 * a test sees each ray's scatter and decides who is hit without casting into the world. Guns go
 * into the hero's WeaponController and are taken in hand through InitWeapon, which also loads the
 * cartridge from the reserve. Tests then set fields directly, let simulated time pass and check
 * the counts. The ammunition tests add a shared container and a shop count that is read back from
 * storage.
 */
#include <cmath>

#include "camera/Effects/EffectManager.h"
#include "camera/Effects/FireKick.h"
#include "combat/AmmoManager.h"
#include "combat/RangedWeapon.h"
#include "combat/SpecialRangedWeapons.h"
#include "core/ExitToMenu.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/time/Time.h"
#include "tests/combat/WeaponsFixture.h"
#include "tests/testing/Testing.h"

namespace weapons_test {
namespace {

// Aiming that answers every shot with a hit on one victim and remembers the scatter asked for.
class FakeAiming : public ShotAiming {
 public:
  // Null makes every cast report no target, though position and direction are still filled in. A
  // test that checks damage or alarms sets it before attacking.
  HitEntity* victim = nullptr;
  // One entry per camera ray, so its size also tells how many rays a shot cast.
  std::vector<Vector3> scatters;
  // Kept as a member because the casts return a reference to it. The next cast overwrites it, so a
  // caller must not hold the reference across shots.
  CastResult result;
  const CastResult& ShootFromCamera(HitEntity*, const Vector3& scatter, Vector3& direction, float, AimedWeapon*,
                                    bool) override {
    // Camera shots alone are recorded. The two casts below receive a finished direction and have
    // no scatter to remember.
    scatters.push_back(scatter);
    direction = Vector3(0, 0, 1);
    return Answer(direction);
  }
  const CastResult& ShootFromAt(HitEntity*, const Vector3&, const Vector3& direction, float) override {
    return Answer(direction);
  }
  const CastResult& ShootAt(HitEntity*, const Vector3& direction, float) override { return Answer(direction); }
  bool CrosshairRay(engine::Ray&) const override { return false; }

 private:
  const CastResult& Answer(const Vector3& direction) {
    using Game::Character::CharacterController::TargetType;
    // Starts from a blank result so that nothing from the previous ray carries over.
    result = CastResult{};
    result.TargetType = victim ? TargetType::Enemy : TargetType::None;
    result.HitEntity = victim;
    result.HitPosition = Vector3(0, 1, 5);
    result.HitVector = direction;
    return result;
  }
};

class GunTest : public WeaponsFixture {
 protected:
  FakeAiming aiming;
  TestHero* hero = nullptr;
  WeaponController* holder = nullptr;

  void SetUp() override {
    WeaponsFixture::SetUp();
    ShotAiming::Install(&aiming);
    hero = MakeHero();
    // A factor of 1 leaves a gun's own scatter angle unscaled; the Scatter cases vary it.
    hero->SetStat(StatsList::ScatterBullets, 1);
    hero->SetStat(StatsList::Stamina, 100);
    holder = hero->GetComponent<WeaponController>();
    holder->Initialization();
    Seconds(1.0f);  // past every gun's first cool-down
  }
  void TearDown() override {
    // The fake is a member of this fixture, so the installed pointer would dangle after the test
    // if it were not cleared here.
    ShotAiming::Install(nullptr);
    WeaponsFixture::TearDown();
  }
  // A gun in the hero's hand: capacity 12, 0.5 s between shots, a 1 s reload.
  template <class T = RangedWeapon>
  T* Gun(int reserve, const char* name = "Gun") {
    // The gun hangs under the hero and its muzzle under the gun. The fields are filled in before
    // InitWeapon, because that call already moves ammunition: a reserve of 20 becomes 12 in the
    // cartridge and 8 left over.
    engine::SceneObject* o = rt.world().CreateObject(name, hero->transform());
    rt.world().CreateObject("Muzzle", o->transform());
    auto* gun = o->AddComponent<T>();
    gun->Damage = 5;
    gun->AttackDelay = 0.5f;
    gun->RechargeDelay = 1;
    gun->AmmoCartridgeCapacity = 12;
    gun->AmmoOutOfCartridgeCount = reserve;
    holder->Weapons.emplace_back(gun);
    // The new gun is the last in the list, hence size minus one. Calling Gun therefore also
    // switches the hero to it.
    holder->InitWeapon(static_cast<int>(holder->Weapons.size()) - 1);
    return gun;
  }
};

// One row sets up the gun's ammunition and flags, then names the state expected from a single
// query and whether a reload is running after it.
struct StateCase {
  const char* name;
  int cartridge, reserve;
  bool finite, reloading, justShot;
  RangedAttackState state;
  bool reloadsAfter;
};

class GunState : public GunTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(GunState, FollowsCooldownReloadAndAmmunition) {
  const StateCase& c = GetParam();
  RangedWeapon* gun = Gun(0);
  // Overwrites what InitWeapon left behind, so the row alone decides the starting point.
  gun->ammoInCartridgeCount = c.cartridge;
  gun->AmmoOutOfCartridgeCount = c.reserve;
  gun->IsFiniteAmmo = c.finite;
  gun->IsRecharging = c.reloading;
  // Stamping the last attack with the current time puts the gun at the very start of its 0.5 s
  // cool-down.
  if (c.justShot) gun->lastAttackTime = static_cast<float>(engine::Time::time());
  // The query is not a pure read: with an empty cartridge it can start the reload itself. The flag
  // must therefore be checked after it, as in EmptyStartsAReload, which goes in with false and
  // comes out with true.
  EXPECT_EQ(gun->GetRangedAttackState(), c.state);
  EXPECT_EQ(gun->IsRecharging, c.reloadsAfter);
}

// The last three rows separate the empty cases: finite ammunition with a reserve reloads, finite
// without one stays idle, and unlimited ammunition reloads although the reserve is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GunState,
    ::testing::Values(
        StateCase{"Loaded", 5, 0, true, false, false, RangedAttackState::Shoot, false},
        StateCase{"OnCooldown", 5, 0, true, false, true, RangedAttackState::Idle, false},
        StateCase{"Reloading", 5, 10, true, true, false, RangedAttackState::Recharge, true},
        StateCase{"EmptyStartsAReload", 0, 10, true, false, false, RangedAttackState::Recharge, true},
        StateCase{"EmptyReserveIsIdleNotRecharge", 0, 0, true, false, false, RangedAttackState::Idle, false},
        StateCase{"UnlimitedReloadsWithoutReserve", 0, 0, false, false, false, RangedAttackState::Recharge, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GunTest, AReloadMovesWhatFitsAfterTheDelay) {
  RangedWeapon* gun = Gun(20);
  ASSERT_EQ(gun->ammoInCartridgeCount, 12);
  // Drops the 12 loaded rounds without returning them, so only the 8 left from the reserve of 20
  // can come back.
  gun->ammoInCartridgeCount = 0;
  // Asking for the state is what starts the reload, so the 1 s delay counts from here.
  ASSERT_EQ(gun->GetRangedAttackState(), RangedAttackState::Recharge);
  // 0.9 s is just short of the delay, and the further 0.2 s brings the total to 1.1 s, just past
  // it. The rounds must arrive in one go between the two checks.
  Seconds(0.9f);
  EXPECT_EQ(gun->ammoInCartridgeCount, 0);
  Seconds(0.2f);
  EXPECT_EQ(gun->ammoInCartridgeCount, 8) << "the reserve had only 8 left";
  EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 0);
  EXPECT_FALSE(gun->IsRecharging);
}

TEST_F(GunTest, SwitchingGunsIsAnInstantReload) {
  // A reserve smaller than the capacity of 12 shows that loading takes what is there and leaves
  // the reserve at 0, not below.
  RangedWeapon* gun = Gun(3);
  EXPECT_EQ(gun->ammoInCartridgeCount, 3) << "3 of the reserve fill the empty cartridge at once";
  EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 0);
  EXPECT_EQ(gun->AmmoCountText(), "3 / 0");
  holder->ActivateFists();
  EXPECT_EQ(gun->ammoInCartridgeCount, 0) << "putting it away returns the cartridge";
  EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 3);
}

TEST_F(GunTest, QuittingPutsTheHerosGunAwayWithItsCartridgeBackInTheReserve) {
  RangedWeapon* gun = Gun(3);
  ASSERT_EQ(gun->ammoInCartridgeCount, 3);
  // Without this return the 3 loaded rounds would be lost to the reserve when the application
  // closes.
  holder->OnApplicationQuit();
  EXPECT_EQ(gun->ammoInCartridgeCount, 0);
  EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 3);
}

TEST_F(GunTest, AShotgunSpendsOneBulletForItsEightRays) {
  // The victim starts with 100 health, so eight rays of 5 damage leave 60.
  aiming.victim = MakeDummy("Victim", Vector3(0, 0, 5));
  RangedWeapon* gun = Gun(0);
  gun->RangedWeaponType = RangedWeaponType::Shotgun;
  gun->ShotgunBulletsCount = 8;
  // Gun(0) starts empty, so rounds are put in by hand. Two are needed: with one, the second attack
  // would fail for lack of ammunition and prove nothing about the cool-down.
  gun->ammoInCartridgeCount = 2;
  gun->Attack(hero);
  EXPECT_EQ(aiming.scatters.size(), 8u);
  EXPECT_EQ(gun->ammoInCartridgeCount, 1);
  EXPECT_FLOAT_EQ(aiming.victim->Health.Current, 100 - 8 * 5);
  // No time has passed since the first shot, so the 0.5 s delay refuses this one and the ray count
  // stays at 8.
  gun->Attack(hero);
  EXPECT_EQ(aiming.scatters.size(), 8u) << "the second shot waits for the cool-down";
}

TEST_F(GunTest, TheHeroesShotRaisesItsAlarmWithTheVictim) {
  aiming.victim = MakeDummy("Victim", Vector3(0, 0, 5));
  RangedWeapon* gun = Gun(12);
  // The range is copied into the alarm, which the registry records together with the entity that
  // was hit.
  gun->ShootAlarmRange = 10;
  gun->Attack(hero);
  ASSERT_EQ(registry.alarms.size(), 1u);
  EXPECT_EQ(registry.alarms[0].victim, aiming.victim);
  EXPECT_FLOAT_EQ(registry.alarms[0].range, 10);
}

// A scatter angle in degrees, the hero's scatter factor, and whether every ray must be exactly the
// aimed one.
struct ScatterCase {
  const char* name;
  float angle, stat;
  bool exact;
};

class Scatter : public GunTest, public ::testing::WithParamInterface<ScatterCase> {};

TEST_P(Scatter, StaysWithinTheAngle) {
  const ScatterCase& c = GetParam();
  hero->SetStat(StatsList::ScatterBullets, c.stat);
  // The angle is read when the gun is first taken in hand.
  engine::SceneObject* o = rt.world().CreateObject("Fresh", hero->transform());
  auto* fresh = o->AddComponent<RangedWeapon>();
  fresh->ScatterAngle = c.angle;
  // A shotgun yields 16 samples from one attack, and one loaded round is enough because a shot
  // costs a single bullet.
  fresh->RangedWeaponType = RangedWeaponType::Shotgun;
  fresh->ShotgunBulletsCount = 16;
  fresh->AmmoCartridgeCapacity = 1;
  fresh->AmmoOutOfCartridgeCount = 1;
  holder->Weapons.emplace_back(fresh);
  holder->InitWeapon(static_cast<int>(holder->Weapons.size()) - 1);
  // Waits out the cool-down of the gun just taken in hand, otherwise the attack would cast no
  // rays.
  Seconds(1.0f);
  fresh->Attack(hero);
  ASSERT_EQ(aiming.scatters.size(), 16u);
  // The offset is measured at unit distance, so its bound is the tangent of the angle times the
  // factor: for 5 degrees and 1 about 0.087. The small addition absorbs float rounding.
  const float limit = std::tan(c.angle * engine::math::Deg2Rad) * c.stat + 1e-5f;
  bool anyOff = false;
  for (const Vector3& s : aiming.scatters) {
    if (c.exact) {
      EXPECT_EQ(s, Vector3(0));
    }
    EXPECT_LE(engine::math::Magnitude(s), limit);
    // Remembers whether any ray left the centre. Without it, a gun that ignored its scatter angle
    // would pass the upper bound with zeros.
    anyOff = anyOff || engine::math::Magnitude(s) > 0;
  }
  EXPECT_EQ(anyOff, !c.exact);
}

// Either factor being zero must remove the scatter completely, so both are tried separately.
INSTANTIATE_TEST_SUITE_P(Angles, Scatter,
                         ::testing::Values(ScatterCase{"ZeroAngleIsTheAimedRay", 0, 1, true},
                                           ScatterCase{"ZeroStatIsTheAimedRay", 5, 0, true},
                                           ScatterCase{"FiveDegrees", 5, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GunTest, AnEnergyCostGunCountsAndSpendsStamina) {
  // 9 stamina at 2 a shot is 4 whole shots, the remainder being dropped. One shot then leaves 7.
  // The gun has no rounds at all, so the count can only come from stamina.
  hero->stats.stamina.Setup(9, 100);
  RangedWeapon* gun = Gun(0);
  gun->EnergyCost = 2;
  EXPECT_EQ(gun->AmmoInCartridgeCount(), 4);
  gun->Attack(hero);
  EXPECT_FLOAT_EQ(hero->stats.stamina.Current, 7);
}

TEST_F(GunTest, AnEnergyGunCountsShotsInStaminaAndNeverReloads) {
  hero->stats.stamina.Setup(9, 100);
  auto* gun = Gun<EnergyAmmoRangedWeapon>(0);
  gun->EnergyPerShot = 2;
  EXPECT_EQ(gun->AmmoCount(), 4);
  EXPECT_EQ(gun->AmmoCountText(), "4");
  gun->Attack(hero);
  EXPECT_FLOAT_EQ(hero->stats.stamina.Current, 7);
  // 1 stamina cannot pay for a shot of 2. The wait that follows rules out the cool-down as the
  // reason for being idle, and no reload may start because there is no cartridge to refill.
  hero->stats.stamina.Setup(1, 100);
  Seconds(1.0f);
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Idle);
  EXPECT_FALSE(gun->IsRecharging);
}

TEST_F(GunTest, AnEnergyGunWithoutACostPerShotIsRefusedByName) {
  // Capturing starts before the gun exists, so an error logged at creation or at InitWeapon is
  // caught either way.
  testing_support::LogCapture log;
  engine::SceneObject* o = rt.world().CreateObject("BrokenLaser", hero->transform());
  auto* gun = o->AddComponent<EnergyAmmoRangedWeapon>();
  gun->EnergyPerShot = 0;
  holder->Weapons.emplace_back(gun);
  // The gun is built by hand and not by Gun, since the object's own name has to appear in the
  // error.
  holder->InitWeapon(0);
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "BrokenLaser"));
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "EnergyPerShot"));
  EXPECT_EQ(gun->AmmoInCartridgeCount(), 0);
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Idle);
}

// The status is a fraction of the reload time, so a delay of zero or below has no meaningful ratio
// and must read as finished.
TEST_F(GunTest, RechargeStatusIsFullWithoutAReloadTime) {
  RangedWeapon* gun = Gun(10);
  gun->RechargeDelay = 0;
  EXPECT_FLOAT_EQ(gun->GetRechargeStatus(), 1);
  gun->RechargeDelay = -1;
  EXPECT_FLOAT_EQ(gun->GetRechargeStatus(), 1);
}

TEST_F(GunTest, TheMinigunSpinsUpBeforeItFiresAndDownAfterwards) {
  auto* gun = Gun<MinigunRangedWeapon>(0);
  // Loaded by hand, so an idle state in the loop below means spinning up and not an empty gun.
  gun->ammoInCartridgeCount = 12;
  gun->RotateToShooting = 1;
  gun->CrankingCounter = 10;
  gun->AttackDelay = 0.2f;
  int idle = 0;
  // Each query counts as a request to fire and speeds up the barrels, so the loop must keep asking
  // while it steps time. The limit of 100 ends the test if the gun never gets ready.
  while (gun->GetRangedAttackState() == RangedAttackState::Idle && idle < 100) {
    ++idle;
    rt.Step(engine::Time::fixedDeltaTime());
  }
  EXPECT_GT(idle, 3) << "asking to fire spins the barrels up first";
  EXPECT_LT(idle, 100);
  EXPECT_GT(gun->currentRotateSpeed, gun->RotateToShooting);
  const float spun = gun->currentRotateSpeed;
  // The barrels hold their speed for the 0.2 s delay plus one second. The first check at 0.8 s
  // falls inside those 1.2 s, the second at 1.6 s outside.
  Seconds(0.8f);
  EXPECT_FLOAT_EQ(gun->currentRotateSpeed, spun) << "keeps spinning until a second past the delay";
  Seconds(0.8f);
  EXPECT_LT(gun->currentRotateSpeed, spun);
  // Putting the gun away stops the barrels at once instead of letting them run down.
  holder->ActivateFists();
  EXPECT_FLOAT_EQ(gun->currentRotateSpeed, 0);
}

// The hero's shared reserves: counts are the shop's owned counts.
class AmmoTest : public GunTest {
 protected:
  AmmoManager* ammo = nullptr;
  GameItemAmmo* item = nullptr;
  JointAmmoContainer* container = nullptr;

  // Builds an item for 9 mm rounds and a container for it below the manager. The manager component
  // comes last, when its child container is already in place and filled.
  void MakeAmmo(int count) {
    engine::SceneObject* items = rt.world().CreateObject("Item9mm");
    item = items->AddComponent<GameItemAmmo>();
    item->ID = 55;
    item->AmmoType = AmmoTypes::mm9;
    // What one purchase or pickup adds, which is why the counts below rise in steps of 10.
    item->ShopVariables.PerStackAmount = 10;
    engine::SceneObject* m = rt.world().CreateObject("AmmoManager");
    engine::SceneObject* c = rt.world().CreateObject("mm9", m->transform());
    container = c->AddComponent<JointAmmoContainer>();
    container->GameItemAmmo = item;
    container->ammoCount = count;
    ammo = m->AddComponent<AmmoManager>();
  }
  // Reopens the preferences and reloads the shop's counts first, so the value comes from what was
  // saved and not from memory.
  int OnDisk() {
    prefs.Reopen();
    ShopManager::LoadBI();
    return shop->GetBIValue(55, false);
  }
};

TEST_F(AmmoTest, AmmunitionGainedIsSavedAtOnce) {
  // The shop's count starts equal to the container's, since the two are expected to move together.
  shop->SetBIValue(55, 30, false);
  MakeAmmo(30);
  ammo->AddAmmo(AmmoTypes::mm9);
  EXPECT_EQ(container->ammoCount, 40);
  EXPECT_EQ(OnDisk(), 40);
  // The same stack added by item instead of by ammunition type; both ways must save.
  ammo->AddContainer(item);
  EXPECT_EQ(container->ammoCount, 50);
  EXPECT_EQ(OnDisk(), 50);
}

TEST_F(AmmoTest, TheHeroesGunDrawsOnTheContainerAndSavesAtReload) {
  shop->SetBIValue(55, 30, false);
  MakeAmmo(30);
  auto* gun = Gun(0);
  gun->AmmoType = AmmoTypes::mm9;
  // Gun already took the weapon in hand before its ammunition type was set. Putting it away and
  // drawing it again makes it look up the container, and loading 12 of the 30 rounds leaves 18.
  holder->ActivateFists();
  holder->InitWeapon(0);
  EXPECT_EQ(gun->AmmoContainer.Get(), container);
  EXPECT_EQ(gun->ammoInCartridgeCount, 12);
  EXPECT_EQ(container->ammoCount, 18);
  EXPECT_EQ(OnDisk(), 18);
}

// Rounds held before the update and rounds expected after it.
struct StoredCase {
  const char* name;
  int held;
  int kept;
};

class StoredZero : public AmmoTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredZero, KeepsOnlyMoreThanTwenty) {
  MakeAmmo(GetParam().held);
  // The limit is strict: 21 stays 21, while 20 is cleared to 0.
  container->UpdateAmmo();
  EXPECT_EQ(container->ammoCount, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Counts, StoredZero,
                         ::testing::Values(StoredCase{"TwentyOneIsKept", 21, 21}, StoredCase{"TwentyIsCleared", 20, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace weapons_test

namespace weapons_test {
namespace {

TEST_F(GunTest, LeavingForTheMenuPutsOnlyTheHeroesGunAway) {
  RangedWeapon* gun = Gun(20);
  ASSERT_EQ(gun->ammoInCartridgeCount, 12);
  // The NPC has a loaded gun as well, so the test can tell the hero's holder from the others.
  HitEntity* npc = MakeNpc(Vector3(5, 0, 0));
  auto* npcHolder = npc->GetComponent<WeaponController>();
  engine::SceneObject* o = rt.world().CreateObject("NpcGun", npc->transform());
  auto* npcGun = o->AddComponent<RangedWeapon>();
  npcGun->AmmoCartridgeCapacity = 6;
  npcGun->AmmoOutOfCartridgeCount = 6;
  npcHolder->Initialization();
  npcHolder->Weapons.emplace_back(npcGun);
  npcHolder->InitWeapon(0);
  ASSERT_EQ(npcGun->ammoInCartridgeCount, 6);
  // The hero's 12 rounds rejoin the 8 in reserve, making 20 again, while the NPC's 6 stay loaded.
  ExitToMenu::Raise();
  EXPECT_EQ(gun->ammoInCartridgeCount, 0);
  EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 20) << "the cartridge went back to the reserve";
  EXPECT_EQ(npcGun->ammoInCartridgeCount, 6);
}

TEST_F(GunTest, TheHerosShotKicksTheCameraByTheGunsKickPower) {
  auto* effects =
      rt.world().CreateObject("Effects")->AddComponent<Game::Character::CameraEffects::EffectManager>();
  // Created ahead of the shot to have something to inspect. Creating it alone must not start it,
  // and asking again later returns the same object.
  auto* kick = effects->Create<Game::Character::CameraEffects::FireKick>();
  RangedWeapon* gun = Gun(12);
  gun->FireKickPower = 3;
  ASSERT_FALSE(kick->Playing());
  gun->Attack(hero);
  EXPECT_TRUE(kick->Playing());
  EXPECT_EQ(kick->KickAngle, 3);
  EXPECT_EQ(effects->Create<Game::Character::CameraEffects::FireKick>(), kick) << "one kick, restarted per shot";
}

}  // namespace
}  // namespace weapons_test
