// Taking over and handing back a car: the quest reports and their order, the
// hand-back that waits for the driver's door, the sound set, water and wheels.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternions.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Templates.h"
#include "tests/vehicles/VehicleFixture.h"
#include "vehicles/SimpleWheelController.h"
#include "vehicles/VehicleParts.h"
#include "vehicles/VehicleSpecific.h"

namespace vehicles_test {
namespace {

// Every test begins with its own parked car at the origin that has had half a second to settle and
// has no controller yet.
class HandOverTest : public VehicleFixture {
 protected:
  DrivableCar* car = nullptr;
  void SetUp() override {
    // The base set-up comes first, because the spawn and the step after it use what the base
    // fixture provides.
    VehicleFixture::SetUp();
    car = SpawnCar(Vector3(0, 0, 0));
    rt.StepSeconds(0.5f);
  }
  int VacantControllers() const { return PoolManager::Instance()->VacantCount("CarController"); }
};

TEST_F(HandOverTest, TheGetInReportFollowsTheTakeOverAndTheGetOutReportTheRelease) {
  car->Drive(hero);
  // This is fatal on failure, since the flag read next has a meaning only if a report has arrived.
  ASSERT_EQ(events->Count("GetInto"), 1);
  EXPECT_TRUE(events->controllerReadyAtGetIn) << "the quest hub hears of it after the controller's Init";
  car->Drive(hero);
  EXPECT_EQ(events->Count("GetInto"), 1) << "a second Drive with a controller attached does nothing";

  // The pointer is kept because GetOut detaches the controller from the car at once, while the
  // controller itself works on until the door is done.
  CarController* c = Controller(car);
  car->GetOut();
  // The repeated call falls into the waiting time, where it must neither release early nor lead to
  // a second report.
  car->GetOut();
  EXPECT_EQ(car->Controller(), nullptr);
  EXPECT_TRUE(c->DeInitPending()) << "the driver's door is still opening";
  EXPECT_EQ(events->Count("GetOut"), 0) << "the report waits for the release";
  EXPECT_TRUE(car->Wheels->activeSelf());
  // This outlasts the door, so the release, its report and the change back to the parked box have
  // all happened by now.
  rt.StepSeconds(1.3f);
  EXPECT_FALSE(c->DeInitPending());
  EXPECT_EQ(events->Count("GetOut"), 1) << "a second GetOut changes nothing";
  // The pointer can still be read after the release because the pool switches the object off and
  // keeps it.
  EXPECT_FALSE(c->gameObject()->activeSelf()) << "the controller is back in the pool";
  EXPECT_FALSE(car->Wheels->activeSelf());
  car->GetOut();
  EXPECT_EQ(events->Count("GetOut"), 1) << "getting out of a car without a controller reports nothing";
}

TEST_F(HandOverTest, ReturningTheCarFinishesAWaitingHandBack) {
  car->Drive(hero);
  CarController* c = Controller(car);
  // Both pointers are taken while the controller is attached; after GetOut the car no longer leads
  // to it or to its parts.
  VehicleSpecific* parts = c->Specific();
  ASSERT_NE(parts, nullptr);
  car->GetOut();
  ASSERT_TRUE(c->DeInitPending());
  // The car goes back with the hand-back still waiting. No frame is stepped before the checks, so
  // the return itself has to finish it.
  ASSERT_TRUE(PoolManager::Instance()->ReturnToPool(car->gameObject()));
  EXPECT_FALSE(c->DeInitPending());
  EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_FALSE(parts->gameObject()->activeSelf()) << "the parts went back with it";
  EXPECT_TRUE(car->VehicleSubstrateColider->activeSelf());
  // Taken again and driven, the old hand-back never fires on the new drive.
  DrivableCar* again = SpawnCar(Vector3(0, 0, 0));
  // The pool hands out the very same car, so a hand-back left over from its last use would strike
  // this new drive.
  ASSERT_EQ(again, car);
  rt.StepSeconds(0.5f);
  car->Drive(hero);
  // Three seconds are well over the 1.3 s in which a hand-back completes, so a leftover one would
  // have parked the car by now.
  rt.StepSeconds(3);
  EXPECT_NE(car->Controller(), nullptr);
  EXPECT_TRUE(car->Controller()->Initialized());
  EXPECT_TRUE(car->Wheels->activeSelf()) << "still on its wheels";
}

TEST_F(HandOverTest, TakingTheCarAgainWhileItsDoorCloseFinishesTheOldHandBackFirst) {
  car->Drive(hero);
  CarController* first = Controller(car);
  car->GetOut();
  ASSERT_TRUE(first->DeInitPending());
  // The car has no controller here but its old hand-back is still waiting, so this Drive is not
  // ignored like a second Drive in a row. It completes the old release at once, which gives one
  // GetOut report and two GetInto reports in all.
  car->Drive(hero);
  EXPECT_FALSE(first->DeInitPending());
  ASSERT_NE(car->Controller(), nullptr);
  // The time in which the old hand-back would have fired passes before the wheels are checked.
  rt.StepSeconds(2);
  EXPECT_TRUE(car->Wheels->activeSelf()) << "the old hand-back cannot park the new drive";
  EXPECT_FALSE(car->VehicleSubstrateColider->activeSelf());
  EXPECT_EQ(events->Count("GetOut"), 1);
  EXPECT_EQ(events->Count("GetInto"), 2);
}

TEST_F(HandOverTest, TheEngineClipComesFromTheListItIsCheckedOnAndTheSharedSoundSetStays) {
  engine::SceneObject* partsTemplate = engine::Templates::Get("CarParts");
  auto* templateParts = partsTemplate->GetComponent<CarSpecific>();
  const engine::AudioClipRef own = engine::AudioClip::Load("sounds/car_engine_high.wav");
  // The template has to be changed before Drive, because the parts the controller takes are
  // expected to carry this list. It holds a single clip, so a clip from the shared set could not
  // pass for it.
  templateParts->EngineSounds = {own};
  auto* sounds = car->SoundsPrefab.Get();
  // This is a copy and not a reference; comparing the set with itself would hide an overwrite.
  const auto shared = sounds->EngineSounds;
  car->Drive(hero);
  CarController* c = Controller(car);
  ASSERT_NE(c->EngineAudioSource.Get(), nullptr);
  EXPECT_EQ(c->EngineAudioSource->clip, own) << "the parts' own first clip";
  EXPECT_EQ(c->EngineSounds(), std::vector<engine::AudioClipRef>{own});
  EXPECT_EQ(sounds->EngineSounds, shared) << "the shared sound set is not overwritten";
  // The template is fetched by name and shared, so the list is emptied again to keep the clip from
  // reaching later tests.
  templateParts->EngineSounds.clear();
}

// Doors that changed places among their siblings while the car was driven
// still close each on its own pose when the parts go back to the pool.
TEST_F(HandOverTest, ReturnedPartsCloseEachDoorByNameThoughTheDoorsChangedPlaces) {
  car->Drive(hero);
  auto* parts = dynamic_cast<CarSpecific*>(Controller(car)->Specific());
  ASSERT_NE(parts, nullptr);
  ASSERT_NE(parts->CarAnimator.Get(), nullptr);
  engine::Transform* doors = parts->CarAnimator->transform();
  engine::Transform* left = doors->Find("LeftDoor");
  engine::Transform* right = doors->Find("RightDoor");
  ASSERT_TRUE(left && right);
  ASSERT_EQ(doors->GetChild(0), left);
  // Moving the left door to index 1 swaps the two. A reset that paired doors by child index would
  // now give each door the other's pose.
  left->SetSiblingIndex(1);
  ASSERT_EQ(doors->GetChild(0), right) << "the right door comes first now";
  // The doors are swung 70 degrees in opposite directions, so a door that was left alone or closed
  // on the wrong pose shows in the comparison.
  left->SetLocalRotation(engine::math::Euler(0, -70, 0));
  right->SetLocalRotation(engine::math::Euler(0, 70, 0));
  car->GetOut();
  rt.StepSeconds(2);
  ASSERT_FALSE(parts->gameObject()->activeSelf()) << "the parts are back in the pool";
  const auto* model = engine::Templates::Get("CarParts")->GetComponent<CarSpecific>();
  const engine::Transform* modelDoors = model->CarAnimator->transform();
  for (const char* name : {"LeftDoor", "RightDoor"}) {
    const engine::Transform* door = doors->Find(name);
    const engine::Transform* closed = modelDoors->Find(name);
    EXPECT_LT(glm::distance(door->localPosition(), closed->localPosition()), 1e-5f) << name;
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The limit of 0.99999 allows about half a degree.
    EXPECT_GT(std::abs(glm::dot(door->localRotation(), closed->localRotation())), 0.99999f) << name << " is closed";
  }
}

// Speed limits of getting in: 20 m/s is too fast, 19.9 m/s is not.
TEST_F(HandOverTest, TooFastToEnterFromTwentyMetresASecond) {
  struct {
    float speed;
    bool able;
  } cases[] = {{0, true}, {19.9f, true}, {20, false}, {30, false}};
  for (auto k : cases) {
    // The question is asked straight after the velocity is set, with no step between, so the limit
    // is tested with exactly the speed in the row.
    Body(car)->SetVelocity(Vector3(0, 0, k.speed));
    EXPECT_EQ(car->IsAbleToEnter(), k.able) << k.speed;
  }
  // The speed goes back to zero here and the tag to Untagged below, so that each further refusal
  // has a single cause.
  Body(car)->SetVelocity(Vector3(0));
  car->gameObject()->SetTag("Racer");
  EXPECT_FALSE(car->IsAbleToEnter()) << "race cars are not for the taking";
  car->gameObject()->SetTag("Untagged");
  car->OpenVehicleDoor(VehicleDoor::LeftDoor, true);
  EXPECT_FALSE(car->IsAbleToEnter()) << "while the door swings";
  // The door is half way at 0.65 s. The further 0.7 s make 1.35 s in all, just past the full 1.3
  // s, when the door copy must be gone.
  rt.StepSeconds(0.65f);
  EXPECT_TRUE(car->IsAbleToEnter()) << "from half the door time on";
  rt.StepSeconds(0.7f);
  EXPECT_EQ(car->DoorCopy(), nullptr) << "the door copy went back";
}

TEST_F(HandOverTest, ADeepSinkingCarDrownsItsDriverAndStopsItsEngine) {
  // The car from the set-up goes back first, so the one spawned next, 3 m below the centre of the
  // water, is the only car in play.
  PoolManager::Instance()->ReturnToPool(car->gameObject());
  car = SpawnCar(PoolCentre + Vector3(0, -3, 0));
  rt.StepSeconds(0.5f);
  car->Drive(hero);
  // The seat is filled by hand, because this test skips the walk-in and the drowning has to find a
  // driver to act on.
  car->CurrentDriver.Reset(hero);
  // The throttle is held all the while, so an engine that is off was stopped by the water and not
  // by missing input.
  SetAxes(1, 0);
  rt.StepSeconds(1.5f);
  EXPECT_TRUE(car->DeepInWater);
  // The run lasts 75 frames, so more than ten calls can only come from a repeated effect and not
  // from one report on going under.
  EXPECT_GT(hero->drownings, 10) << "every step under water";
  EXPECT_GT(events->Count("Drowning"), 10);
  EXPECT_FALSE(car->Controller()->EngineEnabled());
  for (engine::WheelCollider* w : car->AllWheels()) EXPECT_EQ(w->brakeTorque, CarController::BrakeTorque);
  EXPECT_FALSE(car->IsAbleToEnter()) << "a car under water cannot be entered";
}

TEST_F(HandOverTest, AWheelInTheAirGrowsToOneAndAHalfTimesItsRadiusAndShrinksBackOnTheGround) {
  car->Drive(hero);
  engine::Rigidbody* rb = Body(car);
  // Held up in the air, then let go to land from a metre.
  rb->useGravity = false;
  // The body is lifted a metre and stopped. With gravity off it stays there, so the wheels keep
  // clear of the road for as long as the growth is measured.
  rb->SetPosition(rb->position() + Vector3(0, 1, 0));
  rb->SetVelocity(Vector3(0));
  auto* wheel = car->AllWheels().front()->gameObject()->GetComponent<SimpleWheelController>();
  ASSERT_NE(wheel, nullptr);
  const float start = wheel->StartWheelRadius();
  rt.StepSeconds(0.5f);
  // Half a second holds five intervals, so the radius should have grown by 5 x 0.02 = 0.1 m. The
  // tolerance is just over one step, for a tick that falls on either side of the edge.
  const float grown = wheel->Wheel->radius;
  // Every 0.1 s one step length (0.02 m).
  EXPECT_NEAR(grown - start, 0.1f, 0.021f);
  rt.StepSeconds(1.5f);
  // After 2 s, twenty steps would have added 0.4 m. The match with one and a half times the start
  // shows that growth ends on the limit and does not overshoot it.
  EXPECT_FLOAT_EQ(wheel->Wheel->radius, start * 1.5f) << "and no further";
  rb->useGravity = true;
  // A body hanging still may have gone to sleep, and gravity does not move a sleeping body, so it
  // is woken to make it fall.
  rb->WakeUp();
  rt.StepSeconds(3);
  EXPECT_FLOAT_EQ(wheel->Wheel->radius, start) << "back to its size once down";
  EXPECT_GT(car->transform()->up().y, 0.99f) << "landed on its wheels";
}

}  // namespace
}  // namespace vehicles_test
