// How the hero lands and which knocks put him down: fall damage, the
// superhero landing and its blast, the camera's landing dip and its gates,
// and the hero's own collision rules.
#include <string>
#include <vector>

#include "camera/Effects/EffectManager.h"
#include "camera/Effects/Jolts.h"
#include "combat/Explosion.h"
#include "engine/physics/Collision.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/Registry.h"
#include "hero/RagdollWakeUper.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/hero/PlayerFixture.h"

namespace hero_test {
namespace {

using Game::Character::CameraEffects::EffectManager;
using Game::Character::CameraEffects::Fall;

// Where each copy of the blast it rides on was put into play.
class BlastProbe : public engine::Behaviour {
 public:
  // The list is static, so it outlives each test and gathers from every copy of the probe. A test
  // that reads it has to clear it first, or positions from earlier rows count too. OnEnable writes
  // the position a copy has at the moment it is switched on.
  static inline std::vector<Vector3> placed;
  void OnEnable() override { placed.push_back(transform()->position()); }
};

// Listens to the hero's own ragdoll event, so a test can tell how many times he went down and
// whether he may get up again. The counters start afresh with each test.
class PlayerLanding : public PlayerFixture {
 protected:
  int ragdolls = 0;
  // Null means either that no ragdoll was made or that one was made without a wake-up helper, so
  // read it together with the ragdolls count.
  RagdollWakeUper* wakeUper = nullptr;

  // The hero as the current hero, sturdy enough to live through a hard landing.
  void Spawn() {
    // The facade is in the world before the hero is spawned, but it can be given him only
    // afterwards, once SpawnPlayer has filled in player.
    auto* facade = rt.world().CreateObject("Facade")->AddComponent<PlayerInteractionsManager>();
    SpawnPlayer();
    // The fake weapon holder leaves the initializer nothing to hand the facade the hero with.
    facade->SetPlayer(player, player);
    // The damage checks below subtract from this 250. The heaviest fall in the table costs 200 and
    // still leaves him 50, so those rows test a knock-down and not a death.
    player->Health.Setup(250, 250);
    player->OnRagdoll.Add([this](RagdollWakeUper* w) {
      ++ragdolls;
      wakeUper = w;
    });
  }
  // Create doubles as a lookup here: the tests call this repeatedly and read the state the landing
  // left, so it has to give back the same running effect.
  Fall* FallEffect() { return EffectManager::Instance()->Create<Fall>(); }
  // A landing blast with a probe on it: a blast goes off at once and parks itself in its pool.
  engine::SceneObject* ProbedBlast() {
    // The second component's type is the name the probe is registered under at the end of the
    // file, and the two strings must agree. The mask lets through the layer the dummy stands on,
    // and the range of 7 covers its distance of 2.
    return engine::Templates::Register("ProbedLandingExplosion", engine::Json::parse(R"({
      "name": "ProbedLandingExplosion",
      "components": [ { "type": "Explosion", "AffectedLayerMask": [ "Character" ], "ExplosionRange": 7,
                        "MaxDamage": 60 },
                      { "type": "PlayerLandingBlastProbe" } ] })"));
  }
};

// One fall: downSpeed is positive and is negated when the velocity is built, and damage is the
// expected loss from 250 health.
struct FallCase {
  const char* name;
  float downSpeed;
  float mass;
  bool inWater;
  bool knockDownProof;
  float damage;
  bool ragdoll;
};

class FallDamage : public PlayerLanding, public ::testing::WithParamInterface<FallCase> {};

// The handler is called directly, so no real fall blurs the numbers. At the same 20 m/s, doubling
// the mass from 75 to 150 doubles the loss from 100 to 200.
TEST_P(FallDamage, PastTenMetresASecondHurtsBySquareAndMassAndKnocksDown) {
  const FallCase& c = GetParam();
  Spawn();
  body->mass = c.mass;
  // This takes away only the ragdoll; the row still expects the full 100 damage.
  if (c.knockDownProof) player->SetRDCollInvul(true);
  player->IsInWater = c.inWater;
  player->OnFallImpact(Vector3(0, -c.downSpeed, 0));
  EXPECT_NEAR(250 - player->Health.Current, c.damage, 1e-3f);
  EXPECT_EQ(ragdolls, c.ragdoll ? 1 : 0);
  EXPECT_EQ(player->CurrentRagdoll() != nullptr, c.ragdoll);
  if (c.ragdoll) {
    EXPECT_NE(wakeUper, nullptr) << "a fall he survives lets him get up";
    EXPECT_EQ(player->LastDamageType, DamageType::Collision);
  }
}

// The limit is exclusive: exactly 10 m/s costs nothing. Water cancels both the damage and the
// ragdoll of a fall that would otherwise cost 100.
INSTANTIATE_TEST_SUITE_P(Table, FallDamage,
                         ::testing::Values(FallCase{"TenIsSafe", 10, 75, false, false, 0, false},
                                           FallCase{"TwentyWithMass75", 20, 75, false, false, 100, true},
                                           FallCase{"HeavierHurtsMore", 20, 150, false, false, 200, true},
                                           FallCase{"KnockDownsSuppressed", 20, 75, false, true, 100, false},
                                           FallCase{"IntoWater", 20, 75, true, false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same fall that costs a healthy hero 100 meets only 50 health here. Death and knock-down both
// call for a ragdoll, and the count of one shows that they do not each make their own.
TEST_F(PlayerLanding, ALethalLandingLeavesOneRagdollThatNeverGetsUp) {
  Spawn();
  // Must follow Spawn, which sets the health to 250.
  player->Health.Setup(50, 250);
  body->mass = 75;
  player->OnFallImpact(Vector3(0, -20, 0));
  EXPECT_TRUE(player->Dead);
  EXPECT_EQ(ragdolls, 1);
  // The event did fire, as the count above shows, so this null was handed over by the event and is
  // not just the starting value.
  EXPECT_EQ(wakeUper, nullptr);
}

// Shake and blast have separate expectations because the blast can be switched off while the shake
// stays.
struct SuperCase {
  const char* name;
  float downSpeed;
  bool blastOn;
  bool shakes;
  bool blast;
};

class SuperLanding : public PlayerLanding, public ::testing::WithParamInterface<SuperCase> {};

TEST_P(SuperLanding, FromTheTriggerSpeedShakesAndBlastsButNeverHurts) {
  const SuperCase& c = GetParam();
  Spawn();
  player->UseSuperLandingExplosion = c.blastOn;
  player->LandingExplosionPrefab = ProbedBlast();
  engine::Instantiate(engine::Templates::Get("ExplosionSFX"));
  // The wait starts from this mark and has to pass the two-second gate on superhero shakes, or
  // even the rows at the trigger speed would stay still.
  engine::Time::Driver::MarkLevelLoaded();
  Seconds(2.2f);
  // Cleared as late as possible, so that copies placed by earlier rows or during the set-up are
  // not taken for this landing's blast.
  BlastProbe::placed.clear();
  const Vector3 at = Position();
  // The box is 1.8 high with its centre at 0.9, so it stands on his ground level, 2 m to the side.
  auto* dummy =
      Box("Dummy", at + Vector3(2, 0.9f, 0), Vector3(0.8f, 1.8f, 0.6f), "Character")->AddComponent<HitEntity>();
  dummy->Health.Setup(100, 100);
  // In the 4.9 row the whole velocity has a length of about 5.77, above the trigger of 5. A
  // handler that measured total speed would shake there and fail the row.
  player->OnFallImpactSuperhero(Vector3(0.5f, -c.downSpeed, 3));  // only the fall counts by default
  EXPECT_EQ(FallEffect()->Playing(), c.shakes);
  if (c.shakes) {
    EXPECT_NEAR(FallEffect()->ImpactVelocity, c.downSpeed, 1e-4f);
  }
  EXPECT_EQ(dummy->Health.Current < 100, c.blast) << "the blast hurts whoever stands by";
  // The pool makes its first copies wherever they were made; one is put into play on the ground
  // under him, just above it.
  const Vector3 expected(at.x, 0.03f, at.z);
  int here = 0;
  // Only copies within a millimetre of the expected spot count, so the pool's spare copies do not
  // matter, while two blasts from one landing would give 2 and fail.
  for (const Vector3& p : BlastProbe::placed)
    if (engine::math::Distance(p, expected) < 1e-3f) ++here;
  EXPECT_EQ(here, c.blast ? 1 : 0);
  // A few physics steps let any late damage or knock-down from the blast show before his health is
  // read.
  Steps(5);
  EXPECT_FLOAT_EQ(player->Health.Current, 250) << "neither the landing nor his own blast hurts him";
  EXPECT_EQ(ragdolls, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SuperLanding,
                         ::testing::Values(SuperCase{"BelowTheTrigger", 4.9f, true, false, false},
                                           SuperCase{"AtTheTrigger", 5, true, true, true},
                                           SuperCase{"AtTheTriggerBlastOff", 5, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GateCase {
  const char* name;
  bool superhero;
  float secondsAfterLoad;
  bool shakes;
};

class LandingShakeGate : public PlayerLanding, public ::testing::WithParamInterface<GateCase> {};

// Each landing kind has its own gate, five seconds for the normal one and two for the superhero
// one, and the rows stand 0.2 s either side. A speed of 8 lies above the superhero trigger of 5
// and below the harmful 10.
TEST_P(LandingShakeGate, TheFirstSecondsAfterTheLevelLoadsShakeNothing) {
  const GateCase& c = GetParam();
  Spawn();
  engine::Time::Driver::MarkLevelLoaded();
  Seconds(c.secondsAfterLoad);
  if (c.superhero)
    player->OnFallImpactSuperhero(Vector3(0, -8, 0));
  else
    player->OnFallImpact(Vector3(0, -8, 0));  // harmless, yet the camera dips
  EXPECT_EQ(FallEffect()->Playing(), c.shakes);
}

INSTANTIATE_TEST_SUITE_P(Table, LandingShakeGate,
                         ::testing::Values(GateCase{"NormalBeforeFive", false, 4.8f, false},
                                           GateCase{"NormalAfterFive", false, 5.2f, true},
                                           GateCase{"SuperBeforeTwo", true, 1.8f, false},
                                           GateCase{"SuperAfterTwo", true, 2.2f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DropCase {
  const char* name;
  bool superheroLandings;
};

class RealLanding : public PlayerLanding, public ::testing::WithParamInterface<DropCase> {};

// The controller hands its landing to whichever handler the power chose.
TEST_P(RealLanding, ADropFromTwentyFiveMetresGoesToTheChosenHandler) {
  const DropCase& c = GetParam();
  Spawn();
  // The flag has to be set before UpdateOnFallImpact, which puts the matching landing handler in
  // place.
  controller->useSuperheroLandings = c.superheroLandings;
  player->UpdateOnFallImpact();
  engine::Time::Driver::MarkLevelLoaded();
  Seconds(5.2f);  // past both shake gates
  // Body and transform are moved together, so physics and scene agree on where the fall begins.
  body->SetPosition(Vector3(0, 25, 0));
  hero->transform()->SetPosition(Vector3(0, 25, 0));
  // Stops at the first camera dip or once the hero is switched off. The cap of 200 steps, 4 s at
  // 0.02 s each, makes a landing that is never reported fail the next check instead of looping
  // forever.
  for (int i = 0; i < 200 && hero->activeSelf() && !FallEffect()->Playing(); ++i) Steps(1);
  EXPECT_TRUE(FallEffect()->Playing()) << "he landed";
  if (c.superheroLandings) {
    EXPECT_FLOAT_EQ(player->Health.Current, 250);
    EXPECT_TRUE(hero->activeSelf());
  } else {
    EXPECT_LT(player->Health.Current, 250);
    EXPECT_EQ(ragdolls, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RealLanding, ::testing::Values(DropCase{"Normal", false}, DropCase{"Superhero", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HitCase {
  const char* name;
  const char* layer;
  bool superheroLandings;
  bool swimming;
  float impact;
  float damage;
};

class HeroCollision : public PlayerLanding, public ::testing::WithParamInterface<HitCase> {};

// The collision is built by hand and passed straight to the handler, so the impact speed is exact
// and the layer, the landing power and swimming are what the rows vary.
TEST_P(HeroCollision, SmallBodiesAndSwimmingNeverCountAndASuperheroFeelsOnlyHeavyOnes) {
  const HitCase& c = GetParam();
  Spawn();
  controller->useSuperheroLandings = c.superheroLandings;
  engine::SceneObject* other = rt.world().CreateObject("Other");
  other->SetLayer(engine::Layers::NameToLayer(c.layer));
  engine::Collision hit;
  hit.gameObject = other;
  hit.transform = other->transform();
  hit.relativeVelocity = Vector3(-c.impact, 0, 0);  // from his side: never doubled as a hit along his facing
  engine::ContactPoint p;
  p.point = Position() + Vector3(0.3f, 1, 0);
  p.normal = Vector3(-1, 0, 0);
  hit.contacts.push_back(p);
  player->IsSwiming = c.swimming;
  player->OnCollisionEnter(hit);
  EXPECT_NEAR(250 - player->Health.Current, c.damage, 1e-3f);
  EXPECT_EQ(ragdolls, c.damage > 0 ? 1 : 0);
  if (c.damage > 0) {
    EXPECT_EQ(cameras->CameraTargetTransform(), player->GetRagdollHips()) << "the camera follows the body";
  }
}

// A counted hit costs its impact speed one for one, 12 for 12. The ignored rows use 30, so a hit
// let through by mistake would show plainly.
INSTANTIATE_TEST_SUITE_P(Table, HeroCollision,
                         ::testing::Values(HitCase{"AHardHit", "Default", false, false, 12, 12},
                                           HitCase{"SmallDynamicIgnored", "SmallDynamic", false, false, 30, 0},
                                           HitCase{"IgnoredWhileSwimming", "Default", false, true, 30, 0},
                                           HitCase{"SuperheroIgnoresTheWorld", "Default", true, false, 30, 0},
                                           // The hero is never hit three times over by a heavy body.
                                           HitCase{"SuperheroFeelsHeavyBodiesOnce", "BigDynamic", true, false, 12, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerLanding, OnFootHisSpeedIsNotChecked) {
  Spawn();
  Seconds(2.5f);  // past the grace time after being enabled
  // Without this precondition the test would say nothing about walking, as the check might be on
  // for another reason.
  ASSERT_FALSE(controller->NeedSpeedCheckInCurrentState());
  // A jump of 40 m in no time would be an enormous speed if it were measured, so the absence of a
  // ragdoll shows that the check was skipped.
  body->SetPosition(Position() + Vector3(40, 0, 0));
  hero->transform()->SetPosition(Position() + Vector3(40, 0, 0));
  player->VelocityCheck();
  EXPECT_EQ(ragdolls, 0);
}

}  // namespace
}  // namespace hero_test

// Gives the probe the type name used in the blast's JSON. The body is empty because the probe has
// no fields to fill from data.
ENGINE_REFLECT_AS(hero_test::BlastProbe, engine::Behaviour, "PlayerLandingBlastProbe") {}
