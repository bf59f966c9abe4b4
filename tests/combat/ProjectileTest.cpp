/*
 * Checks rockets, area grenades, homing missiles and the launcher that fires them, from leaving
 * the pool to returning to it. SetUp registers templates for the blast, the fire and the
 * projectiles; Take draws a projectile from its pool and gives it a velocity, Init starts the
 * flight, and Seconds runs the world until it hits, arrives or expires. Results are read from the
 * targets' hit counts, from Blasts and from the number of pooled items still in use. Launcher
 * shots take their aim from a prepared cast, so no camera is involved.
 */
#include <gtest/gtest.h>

#include "combat/EffectArea.h"
#include "combat/Projectile.h"
#include "combat/RangeWeaponProjectile.h"
#include "combat/ShotAiming.h"
#include "core/PoolManager.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Templates.h"
#include "tests/combat/BlastFixture.h"

namespace blast_test {
namespace {

const engine::Quaternion kIdentity(1, 0, 0, 0);

// Aiming that answers every shot with one prepared cast.
class FixedAiming : public ShotAiming {
 public:
  CastResult result;
  Vector3 direction{0, 0, 1};
  // The direction goes out through d while the cast is returned by reference to a member, so a
  // change to result or direction between two shots is seen by the next one.
  const CastResult& ShootFromCamera(HitEntity*, const Vector3&, Vector3& d, float, AimedWeapon*, bool) override {
    d = direction;
    return result;
  }
  const CastResult& ShootFromAt(HitEntity*, const Vector3&, const Vector3&, float) override { return result; }
  const CastResult& ShootAt(HitEntity*, const Vector3&, float) override { return result; }
  bool CrosshairRay(engine::Ray&) const override { return false; }
};

class ProjectileTest : public BlastFixture {
 protected:
  FixedAiming aiming;

  // The base fixture goes first. The aiming installed here is a member of the fixture, so TearDown
  // has to uninstall it before the fixture is destroyed. TestBlast has MaxForce 0, which keeps
  // blasts from pushing targets about and upsetting the distances.
  void SetUp() override {
    BlastFixture::SetUp();
    ShotAiming::Install(&aiming);
    engine::Templates::Register("TestBlast", engine::Json::parse(R"({ "name": "TestBlast",
        "components": [ { "type": "Explosion", "AffectedLayerMask": ["Character"], "ExplosionRange": 5,
                          "MaxDamage": 100, "MaxForce": 0 } ] })"));
    engine::Templates::Register("TestFire", engine::Json::parse(R"({ "name": "TestFire",
        "components": [ { "type": "SphereCollider", "radius": 2, "isTrigger": true },
                        { "type": "DamageOverTimeArea", "AffectedLayers": ["Character"], "EffectDuration": 3 } ] })"));
    // One description serves three kinds. Entry 2 of the components is the projectile itself and
    // gets its type here, so the order of that array matters.
    for (const char* kind : {"BallisticProjectile", "EffectAreaProjectile", "HomingProjectile"}) {
      engine::Json t = engine::Json::parse(R"({ "components": [
          { "type": "Rigidbody", "mass": 1, "useGravity": false },
          { "type": "SphereCollider", "radius": 0.2 },
          { "type": "", "ExplosionPrefab": { "$template": "TestBlast" }, "ExplosionDamage": 100,
            "ExplosionRange": 5, "ProjectileDamage": 10, "HitDamageType": "Bullet", "LifeTime": 3 } ] })");
      // Take and InUse find the template and its pool by this name, "Test" followed by the kind.
      t["name"] = std::string("Test") + kind;
      t["components"][2]["type"] = kind;
      if (std::string(kind) == "EffectAreaProjectile") t["components"][2]["AreaEffectPrefab"]["$template"] = "TestFire";
      if (std::string(kind) == "HomingProjectile") {
        // A homing missile first climbs one metre to this point. Its targets stand 30 m off, about
        // 3 s at 10 m/s, so a LifeTime of 3 would end the flight too early.
        t["components"][2]["FirstPoint"] = engine::Json::array({0, 1, 0});
        t["components"][2]["LifeTime"] = 10;
      }
      engine::Templates::Register(t["name"], t);
    }
  }
  void TearDown() override {
    ShotAiming::Uninstall(&aiming);
    BlastFixture::TearDown();
  }

  template <class P>
  P* Take(const char* kind, const Vector3& at, const Vector3& velocity = Vector3(0)) {
    // kind comes without the "Test" prefix, whereas InUse expects the full pool name. The velocity
    // is set after the object is taken, so nothing is left over from an earlier flight.
    engine::SceneObject* o =
        PoolManager::Instance()->GetFromPool(engine::Templates::Get(std::string("Test") + kind), at, kIdentity);
    o->GetComponent<engine::Rigidbody>()->SetVelocity(velocity);
    return o->GetComponent<P>();
  }
  static int InUse(const std::string& pool) {
    const PoolManager::PoolConfig* c = PoolManager::Instance()->FindPool(pool);
    // A pool that nothing has been taken from may not exist yet, and counts as zero items.
    return c ? c->ItemsInUse : 0;
  }
  // The first taken pooled object carrying C.
  template <class C>
  static C* TakenWith() {
    C* found = nullptr;
    // The span has room for one pointer, so at most one item is written, and found stays null when
    // there is none.
    PoolManager::Instance()->GetItemInUse(std::span<C*>(&found, 1));
    return found;
  }
};

// ---------------------------------------------------------------- ballistic

TEST_F(ProjectileTest, ARocketActsOnItsFirstContactOnlyWhenItTouchesTwoCollidersInOneStep) {
  // At x -0.55 and 0.55 both targets reach the rocket's 0.2 m sphere at the origin, so one physics
  // step reports two contacts. The three hits are two from the single blast and one from the
  // contact; a second reaction would add to both counts.
  Target* left = MakeTarget("Left", Vector3(-0.55f, 0, 0));
  Target* right = MakeTarget("Right", Vector3(0.55f, 0, 0));
  auto* rocket = Take<BallisticProjectile>("BallisticProjectile", Vector3(0));
  rocket->Init(nullptr, Game::Weapons::Projectile::KeepTemplateValue, Game::Weapons::Projectile::KeepTemplateValue,
               DamageType::Bullet, 0);
  Seconds(0.1f);
  EXPECT_EQ(Blasts(), 1);
  // Each takes the blast; only one of them the contact damage.
  EXPECT_EQ(left->hits + right->hits, 3);
  EXPECT_EQ(left->bulletHits + right->bulletHits, 1);
  EXPECT_EQ(InUse("TestBallisticProjectile"), 0);
  EXPECT_EQ(InUse("TestBlast"), 0);
}

TEST_F(ProjectileTest, TheHerosBlastUpgradesScaleARocketButNotTheFireOfAnAreaRocket) {
  // The hero stands 30 m back and the walls are 40 m apart, so with a range of 5 m each blast
  // reaches only its own wall.
  weapons_test::TestHero* hero = MakeHero(Vector3(0, 0, -30));
  hero->SetStat(StatsList::ExplosionDamageMult, 1.5f);
  hero->SetStat(StatsList::ExplosionForceMult, 1);
  // The same shot at two walls: the rocket's blast is half as strong again as the grenade's.
  Target* rocketWall = MakeTarget("RocketWall", Vector3(-20, 0, 3), Vector3(4, 4, 1));
  Target* grenadeWall = MakeTarget("GrenadeWall", Vector3(20, 0, 3), Vector3(4, 4, 1));
  auto* rocket = Take<BallisticProjectile>("BallisticProjectile", Vector3(-20, 0, 0), Vector3(0, 0, 20));
  rocket->Init(hero, Game::Weapons::Projectile::KeepTemplateValue, 10, DamageType::Bullet, 0);
  // The template's 100 times the hero's 1.5.
  EXPECT_FLOAT_EQ(rocket->FinalExplosionDamage(), 150);
  auto* grenade = Take<EffectAreaProjectile>("EffectAreaProjectile", Vector3(20, 0, 0), Vector3(0, 0, 20));
  grenade->Init(hero, Game::Weapons::Projectile::KeepTemplateValue, 10, DamageType::Bullet, 0);
  Seconds(0.3f);
  ASSERT_EQ(Blasts(), 2);
  ASSERT_EQ(rocketWall->hits, 2);
  ASSERT_EQ(grenadeWall->hits, 2);
  // Taking off the 10 of contact damage leaves the blast alone. Comparing the two walls cancels
  // the loss with distance, which is the same for both shots.
  EXPECT_NEAR((rocketWall->taken - 10) / (grenadeWall->taken - 10), 1.5f, 0.02f);
  EXPECT_GT(grenadeWall->taken - 10, 90);

  // The fire burns upright where the grenade struck, in the thrower's name.
  auto* fire = TakenWith<DamageOverTimeArea>();
  ASSERT_NE(fire, nullptr);
  EXPECT_TRUE(fire->IsActive());
  // The wall's face is at 3 - 0.5 = 2.5 and the sphere's radius is 0.2, so the grenade's centre is
  // at z 2.3 when it strikes.
  EXPECT_LT(engine::math::Distance(fire->transform()->position(), Vector3(20, 0, 2.3f)), 0.1f);
  EXPECT_EQ(fire->transform()->up(), Vector3(0, 1, 0));
  EXPECT_TRUE(fire->IsAffected(grenadeWall));
  // Back in its pool after its duration and the grenade's delay (3 + 5 s).
  Seconds(7.5f);
  EXPECT_EQ(InUse("TestFire"), 1);
  // The strike came about 0.12 s after launch (2.3 m at 20 m/s), so the fire is due back at about
  // 8.1 s. The checks at 7.8 s and 8.5 s lie on either side of that.
  Seconds(0.7f);
  EXPECT_EQ(InUse("TestFire"), 0);
}

TEST_F(ProjectileTest, ARocketThatMeetsNothingGoesBackToItsPoolUnexplodedAtTheEndOfItsLifetime) {
  // It flies upwards from 100 m, where nothing is in the way, so only the template's LifeTime of 3
  // can end the flight. The pointer is read again after the return, which relies on the pool
  // keeping the object.
  auto* rocket = Take<BallisticProjectile>("BallisticProjectile", Vector3(0, 100, 0), Vector3(0, 10, 0));
  rocket->Init(nullptr);
  Seconds(2.9f);
  EXPECT_TRUE(rocket->InFlight());
  Seconds(0.2f);
  EXPECT_FALSE(rocket->InFlight());
  EXPECT_EQ(InUse("TestBallisticProjectile"), 0);
  EXPECT_TRUE(Blasts() == 0);
}

// ---------------------------------------------------------------- the launcher

class LauncherTest : public ProjectileTest {
 protected:
  weapons_test::TestHero* hero = nullptr;
  RangeWeaponProjectile* launcher = nullptr;

  void SetUp() override {
    ProjectileTest::SetUp();
    hero = MakeHero(Vector3(0, 0, -50));
    hero->SetStat(StatsList::ExplosionDamageMult, 1);
    hero->SetStat(StatsList::ExplosionForceMult, 1);
    engine::SceneObject* o = rt.world().CreateObject("Launcher");
    // The object stays switched off until the launcher's fields are filled, so whatever runs on
    // activation already finds the projectile and the ammunition settings.
    o->SetActive(false);
    engine::SceneObject* muzzle = rt.world().CreateObject("Muzzle", o->transform());
    muzzle->transform()->SetLocalPosition(Vector3(0, 0, 1));
    launcher = o->AddComponent<RangeWeaponProjectile>();
    launcher->Projectile = engine::Templates::Get("TestBallisticProjectile");
    launcher->Damage = 30;
    launcher->AttackDistance = 200;
    launcher->IsFiniteAmmo = false;
    launcher->AmmoCartridgeCapacity = 1;
    launcher->ProjectileSpeedRate = 40;
    o->SetActive(true);
    launcher->SetWeaponOwner(hero);
    launcher->EnsureSetUp();
    launcher->Init();
    launcher->lastAttackTime = -100;  // no cooldown left at the start
  }
  void Aim(engine::SceneObject* at, const Vector3& point, float length) {
    // Clears the whole cast first, so nothing of an earlier aim survives. A null object stands for
    // a shot into the open and leaves HitEntity null too.
    aiming.result = {};
    aiming.result.TargetObject = at;
    aiming.result.HitEntity = at ? at->GetComponent<HitEntity>() : nullptr;
    aiming.result.HitPosition = point;
    aiming.result.RayLength = length;
  }
};

// The ray is 0.5 m long, below the one metre limit, so the pool stays untouched and the blast
// appears at the hit point. The contact damage is the template's 10 here, not the launcher's 30.
TEST_F(LauncherTest, AShotAtSomethingWithinOneMetreHitsAndExplodesThereWithoutAProjectile) {
  Target* victim = MakeTarget("Victim", Vector3(0, 0, 1.5f));
  Aim(victim->gameObject(), Vector3(0, 0, 1.0f), 0.5f);
  launcher->Attack(hero);
  EXPECT_EQ(InUse("TestBallisticProjectile"), 0);
  ASSERT_EQ(Blasts(), 1);
  EXPECT_EQ(LastBlastAt(), Vector3(0, 0, 1.0f));
  // The template's contact damage and its blast, both in the hero's name.
  EXPECT_EQ(victim->hits, 2);
  EXPECT_NEAR(victim->taken, 10 + 100, 0.01f);
  EXPECT_EQ(victim->lastOwner, hero);
}

TEST_F(LauncherTest, AnAimedShotLeavesTheMuzzleTowardsTheAimPointWithTheWeaponsDamage) {
  Aim(nullptr, Vector3(0), 200);
  // Tilted 45 degrees up. A shot along the muzzle's own z axis would have no y velocity, so a v.y
  // above 5 shows that the aim was followed.
  aiming.direction = engine::math::Normalize(Vector3(0, 1, 1));
  launcher->Attack(hero);
  ASSERT_EQ(InUse("TestBallisticProjectile"), 1);
  auto* rocket = TakenWith<BallisticProjectile>();
  EXPECT_EQ(rocket->ProjectileDamage, 30);
  EXPECT_EQ(rocket->CurrentOwner(), hero);
  Seconds(0.05f);
  const Vector3 v = rocket->GetComponent<engine::Rigidbody>()->velocity();
  EXPECT_NEAR(engine::math::Magnitude(v), 40, 0.5f);
  EXPECT_GT(v.y, 5.0f);
}

// ---------------------------------------------------------------- homing

TEST_F(ProjectileTest, AStraightHomingShotCannotHitAnythingInItsFirstMetresOfFlight) {
  // The target's far side is at 0.85 m. At 10 m/s the missile is 1 m out at the second check and 2
  // m out at the third, so its collider comes on after the target has been passed.
  Target* nearby = MakeTarget("Nearby", Vector3(0, 0, 0.7f), Vector3(0.3f));
  auto* missile = Take<HomingProjectile>("HomingProjectile", Vector3(0), Vector3(0, 0, 10));
  missile->Init(nullptr);
  EXPECT_FALSE(missile->Sphere()->enabled());
  Seconds(0.1f);
  EXPECT_FALSE(missile->Sphere()->enabled());
  Seconds(0.1f);
  EXPECT_TRUE(missile->Sphere()->enabled());
  EXPECT_EQ(nearby->hits, 0);
  EXPECT_TRUE(Blasts() == 0);
  EXPECT_TRUE(missile->InFlight());
}

TEST_F(ProjectileTest, AHomingMissileSwitchesItsColliderOnForLegTwoAndFollowsAMovingTarget) {
  Target* target = MakeTarget("Target", Vector3(0, 0, 30));
  // The aim point is the target's position plus this offset, so after the move to (5, 0, 30) the
  // missile must head for (5, 0.3, 30).
  target->NpcShootVectorOffset = Vector3(0, 0.3f, 0);
  auto* missile = Take<HomingProjectile>("HomingProjectile", Vector3(0));
  missile->Init(target, nullptr, Game::Weapons::Projectile::KeepTemplateValue, 5, DamageType::Bullet, 0);
  EXPECT_TRUE(missile->HomingToFirstPos());
  Seconds(0.05f);
  EXPECT_FALSE(missile->Sphere()->enabled());
  Seconds(0.1f);  // one metre up at 10 m/s
  EXPECT_TRUE(missile->HomingToTarget());
  EXPECT_TRUE(missile->Sphere()->enabled());
  target->transform()->SetPosition(Vector3(5, 0, 30));
  Seconds(0.05f);
  EXPECT_EQ(missile->EndPosition(), Vector3(5, 0.3f, 30));
  // The path is now about 30.4 m long, roughly 3 s at 10 m/s, so 4 s leave room for the hit.
  Seconds(4);
  EXPECT_EQ(target->hits, 2);  // the contact and the blast
  EXPECT_EQ(InUse("TestHomingProjectile"), 0);
}

struct LostTargetCase {
  const char* name;
  // Gets both the entity and its pooled object, as some losses act on one and some on the other.
  // Being a plain function pointer, it takes only lambdas without captures.
  void (*lose)(HitEntity* target, engine::SceneObject* pooled);
};

class HomingLostTarget : public ProjectileTest, public ::testing::WithParamInterface<LostTargetCase> {};

// The target comes from a pool because one of the cases sends it back there.
TEST_P(HomingLostTarget, AMissileWhoseTargetIsGoneHeadsForTheLastAimPoint) {
  engine::Templates::Register("TestDummy", engine::Json::parse(R"({ "name": "TestDummy", "layer": "Character",
      "components": [ { "type": "BoxCollider" }, { "type": "HitEntity" } ] })"));
  engine::SceneObject* dummy =
      PoolManager::Instance()->GetFromPool(engine::Templates::Get("TestDummy"), Vector3(0, 0, 30), kIdentity);
  auto* target = dummy->GetComponent<HitEntity>();
  target->Initialization(true);
  auto* missile = Take<HomingProjectile>("HomingProjectile", Vector3(0));
  missile->Init(target, nullptr, Game::Weapons::Projectile::KeepTemplateValue, 5, DamageType::Bullet, 0);
  Seconds(0.3f);
  ASSERT_TRUE(missile->HomingToTarget());
  const Vector3 lastAim = missile->EndPosition();
  GetParam().lose(target, dummy);
  // Moves the object far off the course. A missile still reading its transform would turn towards
  // (40, 0, -10) and its end position would no longer equal lastAim.
  dummy->transform()->SetPosition(Vector3(40, 0, -10));
  Seconds(0.05f);
  EXPECT_FALSE(missile->HaveTarget());
  EXPECT_EQ(missile->EndPosition(), lastAim);
  Seconds(4);
  EXPECT_LT(engine::math::Distance(missile->transform()->position(), lastAim), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Losses, HomingLostTarget,
    ::testing::Values(LostTargetCase{"Dead", [](HitEntity* t, engine::SceneObject*) { t->Die(); }},
                      LostTargetCase{"SwitchedOff", [](HitEntity*, engine::SceneObject* o) { o->SetActive(false); }},
                      LostTargetCase{"BackInItsPoolAndTakenAgain",
                                     [](HitEntity*, engine::SceneObject* o) {
                                       // Once taken again the entity can be alive and active at
                                       // the same address, so checks for death or inactivity would
                                       // not notice the loss. The missile has to recognise that
                                       // the object went through the pool.
                                       PoolManager::Instance()->ReturnToPool(o);
                                       PoolManager::Instance()->GetFromPool(engine::Templates::Get("TestDummy"),
                                                                            Vector3(40, 0, -10), kIdentity);
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileTest, AMissileSentToAPointInMidAirStopsThereAndStillEndsWithItsLifetime) {
  auto* missile = Take<HomingProjectile>("HomingProjectile", Vector3(0));
  // Shortens the template's 10 s before Init starts the flight. The way is about 10 m, or 1 s, so
  // at 2 s the missile is resting at its goal and at 3.1 s its lifetime is over.
  missile->LifeTime = 3;
  missile->Init(Vector3(0, 5, 8), nullptr, Game::Weapons::Projectile::KeepTemplateValue, 5, DamageType::Bullet, 0);
  Seconds(2);
  EXPECT_FALSE(missile->HavePosition());
  EXPECT_LT(engine::math::Distance(missile->transform()->position(), Vector3(0, 5, 8)), 0.02f);
  EXPECT_TRUE(missile->InFlight());
  Seconds(1.1f);
  EXPECT_FALSE(missile->InFlight());
  EXPECT_EQ(InUse("TestHomingProjectile"), 0);
  EXPECT_TRUE(Blasts() == 0);
}

}  // namespace
}  // namespace blast_test
