// The hero and a parked car on the test track: the cars offered for getting in,
// the walk to the door and the seat, the exits on each side, the jump-out of a
// fast car and a death at the wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/HitEntity.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/DriverStatus.h"
#include "hero/Player.h"
#include "hero/SuperKick.h"
#include "player/vehicles/PlayerVehicleInteractions.h"
#include "tests/vehicles/VehicleFixture.h"

namespace vehicles_test {
namespace {

class RideFixture : public VehicleFixture {
 protected:
  PlayerVehicleInteractions* side = nullptr;
  Player* player = nullptr;
  engine::SceneObject* getIn = nullptr;
  engine::SceneObject* getOut = nullptr;

  void SetUp() override {
    VehicleFixture::SetUp();
    // The real hero takes the stand-in's place behind the facade.
    engine::Destroy(hero->gameObject());
    // The base fixture's pointer would otherwise go on naming a destroyed object. Tests of this
    // fixture use player instead.
    hero = nullptr;
    side = facade->gameObject()->AddComponent<PlayerVehicleInteractions>();
    getIn = rt.world().CreateObject("GetIn");
    getOut = rt.world().CreateObject("GetOut");
    // Both buttons start switched off, so one found active later was switched on by the code under
    // test.
    getIn->SetActive(false);
    getOut->SetActive(false);
    facade->GetInVehicleButton = getIn;
    facade->GetOutVehicleButton = getOut;
    engine::SceneObject* h =
        engine::Instantiate(engine::Templates::Get("Hero"), Vector3(10, 0, 0), engine::math::Euler(0, 0, 0));
    player = h->GetComponent<Player>();
    // The new objects get two frames to start up. The assertion after it then makes sure that the
    // interactions manager knows this hero; if it fails, the test body is not run.
    rt.StepFrames(2);
    ASSERT_EQ(PlayerInteractionsManager::Player(), player);
  }

  void Seconds(float s) { rt.StepSeconds(s); }
  Vector3 HeroAt() const { return player->transform()->position(); }
  // The hero may hang several levels below the car, for instance under a seat, so the whole chain
  // of parents is climbed. A hero without a parent gives false.
  bool UnderCar(const DrivableCar* car) const {
    for (const engine::Transform* t = player->transform()->parent(); t; t = t->parent())
      if (t == car->transform()) return true;
    return false;
  }
  void PlaceHero(const Vector3& at) {
    // The transform and the physics body are both moved; a body left at the old place could pull
    // the hero back with the next step.
    player->transform()->SetPosition(at);
    if (auto* rb = player->GetComponent<engine::Rigidbody>()) rb->SetPosition(at);
  }
  // Offers the car and walks the hero into its seat; false when he never sat down.
  bool GetIn(DrivableCar* car) {
    // The car is offered by hand, so this works with the sensor switched off. The short wait lets
    // the offer be judged, and a car that is too far away ends the call with false.
    side->NewNearestVehicle(car);
    Seconds(0.2f);
    if (side->LastDrivableVehicle.Get() != car) return false;
    facade->GetIntoVehicle();
    // At most 600 frames, or 12 s, are given to the walk. When the driver's side is blocked the
    // entry is immediate and the loop does not step at all.
    for (int i = 0; i < 50 * 12 && !facade->inVehicle; ++i) rt.StepFrames(1);
    return facade->inVehicle;
  }
  // With the sensor off, the list of candidates holds just the cars a test puts there itself.
  void SensorOff() { player->CharacterSensor->SetActive(false); }
};

// ---------------------------------------------------------------- the candidates

struct ScanCase {
  std::string name;
  std::vector<float> distances;  // along +x from the hero, in list order
  // The index follows the order of the list and not the distance: {5, 3} expects 1, because the
  // second car is the nearer one.
  int offered;                   // index into distances, -1 for none
};

class CandidateScan : public RideFixture, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(CandidateScan, TheNearestCarWithinSixMetresIsOfferedAndTheButtonFollows) {
  SensorOff();
  const ScanCase& c = GetParam();
  std::vector<DrivableCar*> cars;
  // Side by side north of the hero, so each stands at its own distance.
  for (size_t i = 0; i < c.distances.size(); ++i) {
    // Each distance is laid out along z from where the hero stands, so it is also the car's
    // distance from him.
    cars.push_back(SpawnCar(HeroAt() + Vector3(0, 0, c.distances[i])));
  }
  Seconds(0.5f);
  // The cars are offered in list order, near first in one case and far first in another, so the
  // choice has to come from comparing distances and not from who came first or last.
  for (DrivableCar* car : cars) side->NewNearestVehicle(car);
  Seconds(0.25f);
  // The -1 has to be dealt with before the cast below, which would turn it into a huge index.
  if (c.offered < 0) {
    EXPECT_EQ(side->LastDrivableVehicle.Get(), nullptr);
    EXPECT_FALSE(getIn->activeSelf());
  } else {
    EXPECT_EQ(side->LastDrivableVehicle.Get(), cars[static_cast<size_t>(c.offered)]);
    EXPECT_TRUE(getIn->activeSelf());
  }
  EXPECT_FALSE(getOut->activeSelf());
}

// The first two rows close in on the limit: 5.9 m is offered and 6.0 m is not, so six metres
// itself is already too far.
INSTANTIATE_TEST_SUITE_P(Cases, CandidateScan,
                         ::testing::Values(ScanCase{"OneAt5_9", {5.9f}, 0}, ScanCase{"OneAt6", {6.0f}, -1},
                                           ScanCase{"NearFirst", {3, 5}, 0}, ScanCase{"NearSecond", {5, 3}, 1},
                                           ScanCase{"BothTooFar", {7, 9}, -1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RideFixture, AnOfferThatNoLongerQualifiesIsWithdrawnWithItsButton) {
  SensorOff();
  DrivableCar* car = SpawnCar(HeroAt() + Vector3(0, 0, 4));
  Seconds(0.5f);
  side->NewNearestVehicle(car);
  Seconds(0.25f);
  ASSERT_EQ(side->LastDrivableVehicle.Get(), car);
  ASSERT_TRUE(getIn->activeSelf());
  // The hero walks away: the car leaves the list, and the stale offer goes with it.
  PlaceHero(HeroAt() + Vector3(0, 0, -20));
  // The car is now 4 + 20 = 24 m away. Nobody calls for the offer to be dropped; the regular check
  // has to notice it within this time.
  Seconds(0.25f);
  EXPECT_TRUE(side->NearestVehicles().empty());
  EXPECT_EQ(side->LastDrivableVehicle.Get(), nullptr);
  EXPECT_FALSE(getIn->activeSelf());
  // Nor does the get-in key reach a car that is no longer offered.
  facade->GetIntoVehicle();
  Seconds(0.5f);
  EXPECT_FALSE(player->MoveToCar);
}

// The sensor stays on here and nothing is offered by hand, so the car can only have come from the
// sensor. The size of one also shows that it is not listed twice.
TEST_F(RideFixture, TheHerosSensorListsTheCarBesideHim) {
  DrivableCar* car = SpawnCar(HeroAt() + Vector3(0, 0, 4));
  Seconds(0.5f);
  ASSERT_EQ(side->NearestVehicles().size(), 1u);
  EXPECT_EQ(side->NearestVehicles().front().Get(), car);
  EXPECT_EQ(side->LastDrivableVehicle.Get(), car);
}

// ---------------------------------------------------------------- in

TEST_F(RideFixture, TheHeroWalksToTheDoorSitsDownAndTheCarIsHisAfterItsController) {
  SensorOff();
  DrivableCar* car = SpawnCar(Vector3(0, 0, 10));
  // The car is 5 m across and 3 m ahead, about 5.8 m away and so just inside the limit. The hero
  // stands on its right, so his way to the driver's door on the left leads around the car.
  PlaceHero(Vector3(5, 0, 7));
  Seconds(0.5f);
  side->NewNearestVehicle(car);
  Seconds(0.2f);
  ASSERT_EQ(side->LastDrivableVehicle.Get(), car);
  // Not during a super kick.
  SuperKick::isInKickState = true;
  facade->GetIntoVehicle();
  rt.StepFrames(2);
  // The flag is static. Left set, it would block the next attempt here and carry over into other
  // tests.
  SuperKick::isInKickState = false;
  EXPECT_FALSE(player->MoveToCar) << "a kick under way is finished first";
  facade->GetIntoVehicle();
  rt.StepFrames(2);
  ASSERT_TRUE(player->MoveToCar) << "the door side is free: he walks";
  EXPECT_EQ(player->CarToMove.Get(), car->EnterPoint(0));
  EXPECT_NE(car->Obstacle(), nullptr) << "the car is carved out of his path";
  EXPECT_EQ(car->Controller(), nullptr) << "nothing is taken before he reaches the door";
  // The start is kept only for the message, which tells how far he got if he never sits down.
  const Vector3 start = HeroAt();
  int frames = 0;
  // The walk and the sitting down get 400 frames, or 8 s, so a hero stuck on the way fails the
  // test instead of looping forever.
  while (!facade->inVehicle && frames < 50 * 8) {
    rt.StepFrames(1);
    ++frames;
  }
  ASSERT_TRUE(facade->inVehicle) << "still "
                                 << engine::math::Distance(HeroAt(), car->EnterPoint(0)->transform()->position())
                                 << " m from the door, walked from " << start.x << "," << start.z;
  // The obstacle serves the walk alone and must be gone once he sits.
  EXPECT_EQ(car->Obstacle(), nullptr);
  EXPECT_EQ(events->Count("GetInto"), 1);
  EXPECT_TRUE(events->controllerReadyAtGetIn) << "the quest hub hears of it once the controller has taken over";
  EXPECT_TRUE(UnderCar(car));
  // A kinematic body and a disabled capsule keep the physics from pushing the seated hero about or
  // against the car around him. His own script and sensor rest too, until he is out again.
  EXPECT_TRUE(player->GetComponent<engine::Rigidbody>()->isKinematic);
  EXPECT_FALSE(player->GetComponent<engine::CapsuleCollider>()->enabled());
  EXPECT_FALSE(player->CharacterSensor->activeSelf());
  EXPECT_FALSE(player->enabled());
  // The seat is held as a more general type, so the cast gives null if something other than a
  // DriverStatus sits there.
  auto* seat = dynamic_cast<Game::Enemy::DriverStatus*>(car->CurrentDriver.Get());
  ASSERT_NE(seat, nullptr) << "the hero's seat entity sits in the car";
  EXPECT_TRUE(seat->IsPlayer);
  EXPECT_EQ(player->InitiatedDriverStatus.Get(), seat);
  EXPECT_FALSE(getOut->activeSelf()) << "the get-out button waits out its cool-down";
  // The wait runs just past the cool-down. Tests that get out again wait 5.5 s after sitting down
  // for the same reason.
  Seconds(5.2f);
  EXPECT_TRUE(getOut->activeSelf());
  EXPECT_FALSE(getIn->activeSelf());
  EXPECT_TRUE(facade->sitInVehicle);
  // A collision with the car's shell is a blow from its driver; the street is nobody's.
  engine::Collision withCar;
  // The collision is built by hand with nothing but its collider filled in, which is all the
  // lookup is given to find the driver.
  withCar.collider = car->GetVehicleStatus()->GetComponent<engine::Collider>();
  EXPECT_EQ(Player::FindCollisionDriver(withCar), seat);
  engine::Collision withRoad;
  withRoad.collider = rt.world().Find("Road")->GetComponent<engine::Collider>();
  EXPECT_EQ(Player::FindCollisionDriver(withRoad), nullptr);
  // A hit on the seat is a hit on the hero.
  const float before = player->Health.Current;
  // Only the fall in health is checked and not its amount, so any scaling of the damage on the way
  // does not matter.
  seat->OnHit(DamageType::Bullet, nullptr, 10, Vector3(0), Vector3(0), 0);
  EXPECT_LT(player->Health.Current, before);
  // And a heal of the hero heals the seat with him.
  seat->Health.Change(-20);
  // The seat was lowered by 20 first, so that the heal of 5 has room and is not cut off at the
  // maximum.
  const float seatBefore = seat->Health.Current;
  player->AddHealth(5);
  EXPECT_FLOAT_EQ(seat->Health.Current, seatBefore + 5);
}

TEST_F(RideFixture, ABlockedDriversSideStartsTheEntryAtOnce) {
  SensorOff();
  DrivableCar* car = SpawnCar(Vector3(0, 0, 10));
  // A wall along the car's left.
  Box("Left Wall", Vector3(-1.6f, 1, 10), Vector3(0.4f, 2, 8), "SimpleStaticObject");
  // The hero waits on the car's right with the wall on the left. No frame passes between the
  // request and the checks, so he must be in the car within the call itself.
  PlaceHero(Vector3(4, 0, 10));
  Seconds(0.5f);
  side->NewNearestVehicle(car);
  Seconds(0.2f);
  facade->GetIntoVehicle();
  EXPECT_FALSE(player->MoveToCar);
  EXPECT_TRUE(facade->inVehicle);
  EXPECT_NE(car->Controller(), nullptr);
}

// ---------------------------------------------------------------- out

struct ExitCase {
  std::string name;
  bool wallLeft, wallRight;
  // Where the hero ends up, in the car's axes (x right).
  float minX, maxX;
  // The lowest height allowed, in world space. The check takes a further 0.3 m off, so 0 accepts a
  // hero down to -0.3 and catches one who fell through the road.
  float minY;
};

class GetOutSides : public RideFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(GetOutSides, TheHeroLeavesOnTheFreeSide) {
  SensorOff();
  const ExitCase& c = GetParam();
  DrivableCar* car = SpawnCar(Vector3(0, 0, 10));
  PlaceHero(Vector3(4, 0, 10));
  Seconds(0.5f);
  ASSERT_TRUE(GetIn(car));
  Seconds(5.5f);
  // The walls go up only after he is seated, because a blocked driver's side would already change
  // the way in.
  if (c.wallLeft) Box("Left Wall", Vector3(-1.5f, 1, 10), Vector3(0.4f, 2, 8), "SimpleStaticObject");
  if (c.wallRight) Box("Right Wall", Vector3(1.5f, 1, 10), Vector3(0.4f, 2, 8), "SimpleStaticObject");
  rt.StepFrames(1);
  facade->GetOutFromVehicle(false);
  EXPECT_FALSE(facade->inVehicle);
  // The flag in the facade drops at once, but the hero leaves the car over time, so his body,
  // sensor and seat are checked after this wait.
  Seconds(3);
  EXPECT_FALSE(UnderCar(car));
  EXPECT_TRUE(player->enabled());
  EXPECT_FALSE(player->GetComponent<engine::Rigidbody>()->isKinematic);
  EXPECT_TRUE(player->GetComponent<engine::CapsuleCollider>()->enabled());
  EXPECT_TRUE(player->CharacterSensor->activeSelf());
  EXPECT_EQ(car->Controller(), nullptr);
  EXPECT_EQ(car->CurrentDriver.Get(), nullptr);
  EXPECT_EQ(player->InitiatedDriverStatus.Get(), nullptr) << "the pooled seat is nobody's any more";
  // The position is taken into the car's axes, so the limits hold even if the car has moved or
  // turned a little.
  const Vector3 local = car->transform()->InverseTransformPoint(HeroAt());
  EXPECT_GE(local.x, c.minX);
  EXPECT_LE(local.x, c.maxX);
  EXPECT_GE(HeroAt().y, c.minY - 0.3f);
  EXPECT_EQ(events->Count("GetOut"), 1);
}

// With both sides free, a spot up to 2.5 m on either side passes. A blocked left asks for 0.8 to
// 2.5 m on the right, and two walls keep him within 1.2 m of the car's middle.
INSTANTIATE_TEST_SUITE_P(Cases, GetOutSides,
                         ::testing::Values(ExitCase{"BothFree", false, false, -2.5f, 2.5f, 0},
                                           ExitCase{"LeftBlocked", true, false, 0.8f, 2.5f, 0},
                                           ExitCase{"BothBlocked", true, true, -1.2f, 1.2f, 0}),
                         [](const auto& info) { return info.param.name; });

struct JumpCase {
  std::string name;
  float speed;  // m/s along the car's forward
  bool jumps;
};

class JumpOut : public RideFixture, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpOut, AtFifteenMetresASecondTheHeroJumpsAndIsThrownAsARagdoll) {
  SensorOff();
  const JumpCase& c = GetParam();
  DrivableCar* car = SpawnCar(Vector3(0, 0, 10));
  PlaceHero(Vector3(4, 0, 10));
  Seconds(0.5f);
  ASSERT_TRUE(GetIn(car));
  Seconds(5.5f);
  // The velocity is set directly and the exit asked for before the next step, so the decision sees
  // the speed in the row before friction can change it.
  car->MainRigidbody()->SetVelocity(car->transform()->forward() * c.speed);
  facade->GetOutFromVehicle(false);
  EXPECT_EQ(player->JumpingOut(), c.jumps);
  float carSpeed = c.speed;
  // The speed is read before each step, so when a step brings the ragdoll, carSpeed still holds
  // what the car did just before. The wait ends after 150 frames, or 3 s.
  for (int i = 0; i < 50 * 3 && !player->CurrentRagdoll(); ++i) {
    carSpeed = engine::math::Magnitude(car->MainRigidbody()->velocity());
    rt.StepFrames(1);
  }
  // In the slow case the loop above has run its full 3 s, so no ragdoll here means that none came
  // late either.
  if (!c.jumps) {
    EXPECT_EQ(player->CurrentRagdoll(), nullptr);
    return;
  }
  ASSERT_NE(player->CurrentRagdoll(), nullptr);
  // The throw lands with the next physics step, which a single frame may miss.
  rt.StepFrames(2);
  engine::Transform* hips = player->GetRagdollHips();
  ASSERT_NE(hips, nullptr);
  // Taken at the hips, the part that is thrown. For a car still at 15 m/s the throw is 45 m/s, and
  // the check asks for more than 22.5.
  const float thrown = engine::math::Magnitude(hips->gameObject()->GetComponent<engine::Rigidbody>()->velocity());
  // The hips take three times the car's speed; within the step the joints share
  // some of it out with the limbs, so after one step they still fly well ahead of it.
  EXPECT_GT(thrown, 1.5f * carSpeed) << "thrown with three times the car's speed of " << carSpeed;
}

// The rows sit on both sides of the limit, and 15 m/s itself already counts as a jump.
INSTANTIATE_TEST_SUITE_P(Cases, JumpOut,
                         ::testing::Values(JumpCase{"At14_9", 14.9f, false}, JumpCase{"At15", 15.0f, true}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- death at the wheel

TEST_F(RideFixture, ACarBlownUpWithTheHeroInsideThrowsHisBodyOutToTheLeft) {
  SensorOff();
  DrivableCar* car = SpawnCar(Vector3(0, 0, 10));
  PlaceHero(Vector3(4, 0, 10));
  Seconds(0.5f);
  ASSERT_TRUE(GetIn(car));
  Seconds(5.5f);
  // The place and the left direction are noted before the blast, which may shove or turn the car.
  const Vector3 carAt = car->transform()->position();
  const Vector3 left = -car->transform()->right();
  VehicleStatus* status = car->GetVehicleStatus();
  // Ten times the health that is left makes the hit fatal even if part of the damage is taken off
  // on the way. The checks down to the ragdoll follow without a step, so the death, the leaving
  // and the body all belong to this one call.
  status->OnHit(DamageType::Explosion, nullptr, status->Health.Current * 10, carAt, Vector3(0, 1, 0), 0);
  EXPECT_TRUE(player->IsDead());
  EXPECT_FALSE(player->JumpingOut()) << "no jump-out of a dead man";
  EXPECT_FALSE(UnderCar(car));
  EXPECT_FALSE(facade->inVehicle);
  EXPECT_FALSE(facade->sitInVehicle);
  EXPECT_EQ(player->InitiatedDriverStatus.Get(), nullptr);
  ASSERT_NE(player->CurrentRagdoll(), nullptr) << "he falls as a body at once";
  engine::Transform* hips = player->GetRagdollHips();
  ASSERT_NE(hips, nullptr);
  // The projection on the left direction is a signed distance: a body on the right would give a
  // negative value, whatever its height or place along the car.
  const float out = glm::dot(hips->position() - carAt, left);
  EXPECT_GT(out, 1.0f) << "set down on the driver's side, clear of the car";
  EXPECT_LT(out, 2.0f);
  rt.StepFrames(3);
  auto* hipsBody = hips->gameObject()->GetComponent<engine::Rigidbody>();
  ASSERT_NE(hipsBody, nullptr);
  // Only the part of the velocity that points left counts, read after three frames so that the
  // push has reached the body.
  EXPECT_GT(glm::dot(hipsBody->velocity(), left), 0.5f) << "the blast pushes it further left";
  EXPECT_FALSE(player->IsGettingInOrOut()) << "no exit animation started on the body";
}

// Here the car stays whole and the hit goes through the seat. Unlike in the explosion, the hero
// leaves by the jump-out, which takes time, so the ragdoll is looked for only after two seconds.
TEST_F(RideFixture, AHeroShotDeadAtTheWheelIsThrownOutOfTheCar) {
  SensorOff();
  DrivableCar* car = SpawnCar(Vector3(0, 0, 10));
  PlaceHero(Vector3(4, 0, 10));
  Seconds(0.5f);
  ASSERT_TRUE(GetIn(car));
  Seconds(5.5f);
  // The damage is measured by the hero's own health, since what the seat takes is passed on to
  // him.
  car->CurrentDriver->OnHit(DamageType::Bullet, nullptr, player->Health.Current * 10, Vector3(0), Vector3(0), 0);
  EXPECT_TRUE(player->IsDead());
  EXPECT_FALSE(facade->inVehicle);
  EXPECT_EQ(car->Controller(), nullptr);
  EXPECT_TRUE(player->JumpingOut());
  Seconds(2);
  EXPECT_FALSE(UnderCar(car));
  EXPECT_NE(player->CurrentRagdoll(), nullptr);
}

}  // namespace
}  // namespace vehicles_test
