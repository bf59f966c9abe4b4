// Vehicle health: collision damage by impact speed, the smoke stages, fire,
// and the death that leaves a wreck, throws out the driver and frees the car.
#include <cmath>

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Templates.h"
#include "tests/testing/Testing.h"
#include "tests/vehicles/VehicleFixture.h"
#include "vehicles/DestroyedCar.h"
#include "vehicles/VehicleSounds.h"

namespace vehicles_test {
namespace {

// Gives each test a car at the origin that has already been simulated for half a second, so a test
// starts from a car at rest on the road and not from a fresh spawn.
class VehicleStatusTest : public VehicleFixture {
 protected:
  DrivableCar* car = nullptr;
  VehicleStatus* status = nullptr;
  void SetUp() override {
    // The base must run first: SpawnCar takes the car from the pool created there.
    VehicleFixture::SetUp();
    car = SpawnCar(Vector3(0, 0, 0));
    status = car->GetVehicleStatus();
    rt.StepSeconds(0.5f);
  }
  // Sends plain damage through OnHit, the same entry a real hit uses, with no owner, so smoke,
  // fire and death follow as they would in play.
  void Damage(float amount) { status->OnHit(DamageType::Instant, nullptr, amount, Vector3(0), Vector3(0), 0); }
};

// A car driven into the wall: below 7 m/s of impact no damage, above it ten
// points per m/s, all of it on the car (the wall is static).
struct ImpactCase {
  const char* name;
  float speed;
};
class ImpactTest : public VehicleStatusTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ImpactTest, CollisionDamageFollowsTheImpactSpeed) {
  const float v = GetParam().speed;
  engine::Rigidbody* rb = Body(car);
  car->Drive(hero);
  // The wall is 1 m thick, so its near face is 3.5 m ahead of the body's position. The height is
  // kept, which leaves the car standing on the road. One frame passes before the speed is set, so
  // the jump itself is not part of the run-up.
  rb->SetPosition(Vector3(0, rb->position().y, WallZ - 4));
  rt.StepFrames(1);
  rb->SetVelocity(Vector3(0, 0, v));
  // The play counts are static and may already hold sounds from earlier, so only the growth is
  // checked. Both sounds are summed because either may be chosen, depending on the impact.
  const int hitsBefore = VehicleSounds::PlayedCount(VehicleSounds::Hit::CarHit) +
                         VehicleSounds::PlayedCount(VehicleSounds::Hit::StrongCarHit);
  // Even at 4 m/s the 3.5 m take under 0.9 s if the speed holds, so the hit falls inside this
  // time.
  rt.StepSeconds(1.5f);
  const float lost = status->Health.Max - status->Health.Current;
  // At ten points per m/s, 12 m/s should cost about 120, and 90 to 150 is accepted, since the
  // car's speed at contact need not be exactly the one set. Below the threshold the loss must be
  // exactly zero.
  if (v < car->SpeedForImpact)
    EXPECT_EQ(lost, 0) << "too slow to do damage";
  else
    EXPECT_NEAR(lost, v * car->DamagePerSpeed, v * car->DamagePerSpeed * 0.25f);
  EXPECT_GT(VehicleSounds::PlayedCount(VehicleSounds::Hit::CarHit) +
                VehicleSounds::PlayedCount(VehicleSounds::Hit::StrongCarHit),
            hitsBefore)
      << "every wall contact sounds, damaging or not";
  EXPECT_LT(rb->position().z, WallZ - 0.5f) << "the wall holds";
}

// One speed lies under the damage threshold and two above it. The name becomes part of the test's
// name, so it must hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Speeds, ImpactTest,
                         ::testing::Values(ImpactCase{"Walking", 4}, ImpactCase{"Town", 12}, ImpactCase{"Fast", 25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleStatusTest, HittingAWallWithoutSelfDamageLeavesTheCarWhole) {
  // At 20 m/s the same run would cost around 200 points, so untouched health shows that this flag
  // alone stops the damage.
  car->DamagingFromCollision = false;
  car->Drive(hero);
  engine::Rigidbody* rb = Body(car);
  rb->SetPosition(Vector3(0, rb->position().y, WallZ - 4));
  rt.StepFrames(1);
  rb->SetVelocity(Vector3(0, 0, 20));
  rt.StepSeconds(1.5f);
  EXPECT_EQ(status->Health.Current, status->Health.Max);
}

// The stage follows the unrounded health share: 0.71 rounds to 0.7 but shows no smoke.
struct SmokeCase {
  const char* name;
  float share;
  SmokeState stage;
  bool burning;
};
class SmokeStageTest : public VehicleStatusTest, public ::testing::WithParamInterface<SmokeCase> {};

TEST_P(SmokeStageTest, TheStageFollowsTheHealthShare) {
  const SmokeCase& k = GetParam();
  // A share of 0.20 means damage of 0.80 of the maximum. In the burning case the fire takes its
  // first bite at once, so health is already a little under the share when the stage is read.
  Damage(status->Health.Max * (1 - k.share));
  EXPECT_EQ(status->CurrentSmokeState(), k.stage);
  EXPECT_EQ(status->IsBurning(), k.burning);
  // A smoke object must exist exactly when there is a stage to show, so a leftover object at None
  // fails too.
  EXPECT_EQ(status->CurrentSmokeObject() != nullptr, k.stage != SmokeState::None);
  if (engine::SceneObject* smoke = status->CurrentSmokeObject()) {
    // Hung under the smoke point, the smoke moves along with the car.
    EXPECT_EQ(smoke->transform()->parent(), status->SmokePoint->transform());
  }
}

INSTANTIATE_TEST_SUITE_P(Shares, SmokeStageTest,
                         ::testing::Values(SmokeCase{"Share071", 0.71f, SmokeState::None, false},
                                           SmokeCase{"Share070", 0.70f, SmokeState::Low, false},
                                           SmokeCase{"Share050", 0.50f, SmokeState::Medium, false},
                                           SmokeCase{"Share020", 0.20f, SmokeState::Critical, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleStatusTest, RepairPutsOutTheFireAndThinsTheSmoke) {
  // This leaves 0.15 of the maximum, low enough to start the fire, and the first burn is taken off
  // before any time is stepped.
  Damage(status->Health.Max * 0.85f);
  ASSERT_TRUE(status->IsBurning());
  EXPECT_NEAR(status->Health.Current, status->Health.Max * 0.15f - VehicleStatus::BurnDamage, 0.01f)
      << "the fire bites at once";
  const float burning = status->Health.Current;
  // The extra 0.05 s keeps the second burn from falling on the edge of the last frame, and the
  // third is still far off.
  rt.StepSeconds(2.05f);
  EXPECT_NEAR(burning - status->Health.Current, 2 * VehicleStatus::BurnDamage, 0.01f) << "then every second";
  // Health goes to 0.85 of the maximum less the three burns taken so far. Together these must stay
  // under about 0.15 of the maximum, or the car would still smoke.
  status->Repair(status->Health.Max * 0.7f);
  EXPECT_FALSE(status->IsBurning());
  EXPECT_EQ(status->CurrentSmokeState(), SmokeState::None);
  const float repaired = status->Health.Current;
  rt.StepSeconds(2);
  EXPECT_EQ(status->Health.Current, repaired) << "no more burning";
  // Unlike the smoke stage, this share is rounded to tenths: 0.83 reads as 0.8.
  EXPECT_EQ(status->HealthProcent(), std::nearbyint(repaired / status->Health.Max * 10) / 10);
}

TEST_F(VehicleStatusTest, AFireLeftBurningDestroysTheCarIntoAWreck) {
  car->Drive(hero);
  Damage(status->Health.Max * 0.9f);
  ASSERT_TRUE(status->IsBurning());
  // The wait has two limits: the last tenth of health must burn away within it, but the wreck that
  // follows must not yet have reached the end of its own time, as it is expected to be active
  // below.
  rt.StepSeconds(12);
  EXPECT_FALSE(car->gameObject()->activeSelf()) << "back in the pool";
  EXPECT_EQ(car->Controller(), nullptr);
  engine::SceneObject* wreck = status->LastWreck();
  ASSERT_NE(wreck, nullptr);
  EXPECT_TRUE(wreck->activeSelf());
  // Finding the text at position 0 is a prefix test, so whatever follows it in the name is
  // accepted.
  EXPECT_EQ(wreck->name.rfind("CarWreck", 0), 0u);
  rt.StepSeconds(5.5f);
  EXPECT_FALSE(wreck->activeSelf()) << "the wreck goes back after ReplacementDestroyTime";
  // One destruction gives one report, and nothing in the seconds after it adds another.
  EXPECT_EQ(events->Count("Killed"), 1);
}

// The car's blast: it hurts whoever stands near, in the name of the one who
// destroyed the car, and needs nothing the scene lacks.
TEST_F(VehicleStatusTest, TheBlastHurtsABystanderInTheKillersName) {
  // Both objects are placed before the hit, so the blast finds them in the scene and the log check
  // at the end can demand silence.
  engine::Instantiate(engine::Templates::Get("ExplosionSFX"));
  engine::Instantiate(engine::Templates::Get("PointSoundManager"));
  // At 1.8 m tall and centred at 0.9 the box stands on the road, 3 m to the side of the car.
  engine::SceneObject* bystander = Box("Bystander", Vector3(3, 0.9f, 0), Vector3(0.6f, 1.8f, 0.4f), "Character");
  auto* standing = bystander->AddComponent<HitEntity>();
  standing->Faction = Faction::Civilian;
  standing->Initialization(true);
  auto* killer = rt.world().CreateObject("Killer")->AddComponent<HitEntity>();
  killer->Initialization(true);
  // The capture starts after the setup, so only messages from the hit and the blast count.
  testing_support::LogCapture log;
  // Twice the full health destroys the car in one hit, with no fire in between.
  status->OnHit(DamageType::Explosion, killer, status->Health.Max * 2, Vector3(0), Vector3(0, 1, 0), 0);
  EXPECT_FALSE(car->gameObject()->activeSelf());
  EXPECT_LT(standing->Health.Current, standing->Health.Max) << "the blast reaches 3 m";
  EXPECT_EQ(standing->LastDamageType, DamageType::Explosion);
  // The blast comes from the car, yet the hit must carry the owner of the blow that destroyed it.
  EXPECT_EQ(standing->LastHitOwner.Get(), killer);
  EXPECT_EQ(log.Count(engine::log::Level::Warning) + log.Count(engine::log::Level::Error), 0);
}

// Destroyed with the player inside: he comes out dead 1 m to the left and the
// car goes back to the pool; without a wreck or a blast just the same.
struct DeathCase {
  const char* name;
  bool withWreck;
};
class DeathTest : public VehicleStatusTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathTest, TheDriverIsThrownOutAndTheCarReturnsToThePool) {
  if (!GetParam().withWreck) {
    // Cleared before the damage, since the death reads them: the car must then die with nothing to
    // put in its place.
    status->DestroyReplace.Reset();
    status->Explosion.Reset();
  }
  car->Drive(hero);
  // The player is seated by hand: the driver link and the parent are set here, beside the
  // controller that Drive brings. The local position is set after the parent, so it counts from
  // the car.
  car->CurrentDriver.Reset(hero);
  hero->transform()->SetParent(car->transform(), false);
  hero->transform()->SetLocalPosition(Vector3(-0.4f, 0.9f, 0));
  rt.StepFrames(5);
  // Both are read before the damage, because afterwards the car is back in the pool and its
  // transform no longer tells where it died.
  const Vector3 at = car->transform()->position();
  const Vector3 left = -car->transform()->right();
  Damage(status->Health.Max * 2);
  EXPECT_TRUE(hero->IsDead());
  // He must be detached before the car is switched off, or he would go inactive along with it.
  EXPECT_EQ(hero->transform()->parent(), nullptr);
  // The right vector has length 1, so the spot is 1 m to the left of the car's origin. The seat's
  // offset of -0.4 and 0.9 plays no part in it.
  EXPECT_NEAR(glm::distance(hero->transform()->position(), at + left), 0, 0.01f);
  EXPECT_FALSE(car->gameObject()->activeSelf());
  EXPECT_EQ(car->CurrentDriver.Get(), nullptr);
  EXPECT_EQ(status->LastWreck() != nullptr, GetParam().withWreck);
  // Taken again, the car is whole.
  DrivableCar* again = SpawnCar(Vector3(10, 0, 0));
  // Being the same object, it lets the checks below go on using the old status pointer. They prove
  // that reuse clears what the death left behind.
  EXPECT_EQ(again, car) << "the pool hands the same car out again";
  EXPECT_FALSE(status->Dead);
  EXPECT_EQ(status->Health.Current, status->Health.Max);
  EXPECT_FALSE(status->IsBurning());
  EXPECT_EQ(status->CurrentSmokeState(), SmokeState::None);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeathTest,
                         ::testing::Values(DeathCase{"WreckAndBlast", true}, DeathCase{"Neither", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleStatusTest, TheShellNamesItsVehicleAndDriver) {
  VehicleShell* shell = status;
  // The cast turns the car's pointer into the one for its VehicleBody base, so like is compared
  // with like.
  EXPECT_EQ(shell->RootVehicle(), static_cast<VehicleBody*>(car));
  EXPECT_EQ(shell->GetVehicleDriver(), nullptr);
  // The driver is read from this link alone; Drive is not called here.
  car->CurrentDriver.Reset(hero);
  EXPECT_EQ(shell->GetVehicleDriver(), hero);
}

}  // namespace
}  // namespace vehicles_test
