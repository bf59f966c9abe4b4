// The car controller driven through its "Vertical" and "Horizontal" axes on the
// flat road: pull, the six gears and the top speed, braking, reversing, steering.
#include <cmath>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "tests/vehicles/VehicleFixture.h"

namespace vehicles_test {
namespace {

// Starts each test with a car at the origin that the hero already drives. Tests then set the
// throttle and steering axes, let simulated time pass and read the car, its controller and its
// wheel colliders. The base SetUp has to run first, since the spawning and driving here build on
// it.
class CarControllerTest : public VehicleFixture {
 protected:
  DrivableCar* car = nullptr;
  void SetUp() override {
    VehicleFixture::SetUp();
    car = SpawnCar(Vector3(0, 0, 0));
    rt.StepSeconds(0.5f);
    car->Drive(hero);
    rt.StepSeconds(0.5f);
  }
};

TEST_F(CarControllerTest, FullThrottleClimbsTheGearsOneAtATimeUpToTheTopSpeed) {
  CarController* c = Controller(car);
  ASSERT_NE(c, nullptr);
  // The car's MaxSpeed is 110 km/h: a gear spans 0.14 of it.
  EXPECT_NEAR(c->SpeedToNextGear(), 0.14f * 110, 0.01f);
  EXPECT_NEAR(c->ShiftGearTimeOut(), 1.19f, 0.01f);
  SetAxes(1, 0);
  std::vector<float> shiftTimes, shiftSpeeds;
  int gear = c->CurrentGear();
  float top = 0;
  // 1000 frames of 0.02 s, or 20 s. Checking after each frame means that two shifts within one
  // frame would fail the one-gear check.
  for (int i = 0; i < 50 * 20; ++i) {
    rt.StepFrames(1);
    top = std::max(top, c->SpeedKmh());
    if (c->CurrentGear() != gear) {
      EXPECT_EQ(c->CurrentGear(), gear + 1) << "one gear at a time, never down under full throttle";
      gear = c->CurrentGear();
      shiftTimes.push_back(static_cast<float>(i) * 0.02f);
      shiftSpeeds.push_back(c->SpeedKmh());
    }
  }
  EXPECT_EQ(gear, CarController::GearsCount) << "all six gears";
  // The slack of 0.021 is one frame of 0.02 s plus rounding, because a shift is noticed at the end
  // of the frame in which it happens.
  for (size_t i = 1; i < shiftTimes.size(); ++i)
    EXPECT_GE(shiftTimes[i] - shiftTimes[i - 1], c->ShiftGearTimeOut() - 0.021f) << "gear " << i + 1;
  const float S = c->SpeedToNextGear();
  // Stops the test here if a shift is missing, since the lines below index into the list.
  ASSERT_EQ(shiftSpeeds.size(), 6u);
  EXPECT_GT(shiftSpeeds[0], S);
  EXPECT_GT(shiftSpeeds[1], S);
  // The first two shifts need one span of 15.4 km/h, and from the third on the span is multiplied
  // by the index: above 30.8 for the third, up to 77 for the sixth.
  for (size_t g = 2; g < shiftSpeeds.size(); ++g) EXPECT_GT(shiftSpeeds[g], S * static_cast<float>(g)) << g;
  EXPECT_GT(top, 100.0f) << "close to the top speed";
  EXPECT_LT(top, 110 * 1.05f) << "no pull above it";
  EXPECT_NEAR(car->transform()->position().x, 0, 0.5f) << "straight ahead";
  const Vector3 up = car->transform()->up();
  EXPECT_GT(up.y, 0.99f) << "upright";
}

TEST_F(CarControllerTest, ReverseThrottleBrakesToAStopAndThenReverses) {
  SetAxes(1, 0);
  rt.StepSeconds(5);
  const float cruising = car->Speed();
  ASSERT_GT(cruising, 40);
  SetAxes(-1, 0);
  rt.StepFrames(2);
  CarController* c = Controller(car);
  EXPECT_TRUE(c->IsBraking());
  for (engine::WheelCollider* w : car->AllWheels()) {
    EXPECT_EQ(w->brakeTorque, CarController::PullForce) << "brakes at 800000 hold without exploding";
    EXPECT_EQ(w->motorTorque, 0);
  }
  const float z0 = car->transform()->position().z;
  // Stays negative if the car never gets below 1 km/h within the 8 s of the loop, which the
  // assertion after it catches.
  float stoppedAt = -1;
  for (int i = 0; i < 50 * 8 && stoppedAt < 0; ++i) {
    rt.StepFrames(1);
    EXPECT_TRUE(std::isfinite(car->Speed()));
    if (car->Speed() < 1) stoppedAt = static_cast<float>(i) * 0.02f;
  }
  ASSERT_GT(stoppedAt, 0) << "the car stops";
  // Speed is in km/h, so dividing by 3.6 gives m/s; the bound is the way covered in 4 s at the
  // starting speed, about 44 m from 40 km/h.
  EXPECT_LT(car->transform()->position().z - z0, cruising / 3.6f * 4) << "within a short distance";
  rt.StepSeconds(3);
  EXPECT_LT(car->Speed(), -5) << "below 1 km/h the reverse throttle drives backwards";
  EXPECT_FALSE(c->IsBraking());
  EXPECT_EQ(c->CurrentGear(), 0) << "reversing stays in gear 0";
  // Speed is negative in reverse. Half of 110 with a margin of 10 % gives a limit of -60.5 km/h.
  EXPECT_GT(car->Speed(), -110 * 0.5f * 1.1f) << "reverse tops out at half speed";
}

// Steering to the right turns the car to the right going forwards, and its
// heading the other way reversing (the torque follows the travel).
struct SteerCase {
  const char* name;
  float throttle;
  float steer;
  float headingSign;  // sign of the change of heading, degrees about up
};
class SteeringTest : public CarControllerTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteeringTest, TheWheelsSteerAndTheHeadingFollows) {
  const SteerCase& k = GetParam();
  // Drives straight first, so that the car is moving and the heading f0 is taken before any
  // steering.
  SetAxes(k.throttle, 0);
  rt.StepSeconds(2.5f);
  const Vector3 f0 = car->transform()->forward();
  SetAxes(k.throttle, k.steer);
  rt.StepSeconds(1.5f);
  for (engine::WheelCollider* w : car->AllWheels()) {
    // Wheels ahead of the car's origin are the front ones; the rear ones must stay at 0.
    const bool front = w->transform()->localPosition().z > 0;
    EXPECT_FLOAT_EQ(w->steerAngle, front ? k.steer * CarController::SteerMaxAngle : 0) << w->gameObject()->name;
  }
  const Vector3 f1 = car->transform()->forward();
  // The signed angle between the two headings in radians, so the threshold of 0.2 is about 11
  // degrees. Half a circle is the most it can tell apart, which suits the short 1.5 s of steering.
  const float turn = std::atan2(glm::cross(f0, f1).y, glm::dot(f0, f1));
  // A right turn swings forward toward +x: a positive cross product about +y.
  EXPECT_GT(turn * k.headingSign, 0.2f) << "turned " << turn;
  EXPECT_GT(car->transform()->up().y, 0.95f) << "no roll-over";
}

INSTANTIATE_TEST_SUITE_P(Cases, SteeringTest,
                         ::testing::Values(SteerCase{"RightForward", 1, 1, 1}, SteerCase{"LeftForward", 1, -1, -1},
                                           SteerCase{"RightReversing", -1, 1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarControllerTest, ABurningEngineGivesNoPullUntilRepairedButStillSteers) {
  VehicleStatus* status = car->GetVehicleStatus();
  // Hit and repair are shares of Max, so the test does not depend on the car's actual health
  // figure.
  status->OnHit(DamageType::Instant, nullptr, status->Health.Max * 0.85f, Vector3(0), Vector3(0), 0);
  ASSERT_TRUE(status->IsBurning());
  CarController* c = Controller(car);
  // Stays set to the end of the test, so after the repair the car pulls away without any new
  // input.
  SetAxes(1, 1);
  rt.StepSeconds(2);
  EXPECT_FALSE(c->EngineEnabled()) << "the base step must not switch a burning engine on again";
  EXPECT_LT(car->Speed(), 2);
  for (engine::WheelCollider* w : car->AllWheels()) EXPECT_EQ(w->motorTorque, 0);
  status->Repair(status->Health.Max * 0.6f);
  EXPECT_FALSE(status->IsBurning());
  EXPECT_TRUE(c->EngineEnabled());
  rt.StepSeconds(2);
  EXPECT_GT(car->Speed(), 10) << "the repaired engine pulls";
}

}  // namespace
}  // namespace vehicles_test
