// Taking a parked car, driving it and handing it back: the swap between the
// parked box and the wheels, the controller's take-over, and the seat.
#include <cmath>

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "tests/vehicles/VehicleFixture.h"

namespace vehicles_test {
namespace {

// Frame by frame, the largest height change and speed seen.
struct Calm {
  // The extremes start inverted, so the first sample replaces both heights. A speed is a length
  // and cannot be negative, so its maximum can start at zero.
  float lowest = 1e9f, highest = -1e9f, fastest = 0;
};
// Watching also moves the test on: 2 seconds are 100 frames at 50 a second, each sampled after its
// step. The state before the call is not sampled, and a time shorter than one frame returns the
// inverted start values.
Calm Watch(engine::Runtime& rt, const DrivableCar* car, float seconds) {
  Calm c;
  const int frames = static_cast<int>(seconds * 50);
  for (int i = 0; i < frames; ++i) {
    rt.StepFrames(1);
    const float y = car->transform()->position().y;
    c.lowest = std::min(c.lowest, y);
    c.highest = std::max(c.highest, y);
    c.fastest = std::max(c.fastest, glm::length(car->MainRigidbody()->velocity()));
  }
  return c;
}

class DrivableVehicleTest : public VehicleFixture {};

TEST_F(DrivableVehicleTest, ParkedTakenDrivenAndHandedBackTheCarStaysOnTheGround) {
  DrivableCar* car = SpawnCar(Vector3(0, 0, 0));
  rt.StepSeconds(1.0f);
  EXPECT_FALSE(car->Wheels->activeSelf()) << "parked: no wheels";
  EXPECT_TRUE(car->VehicleSubstrateColider->activeSelf());
  // Read after a second of settling. The heights on the wheels and after the hand-back are
  // measured against this one.
  const float parked = car->transform()->position().y;
  EXPECT_NEAR(parked, 0, 0.03f) << "the parked box stands on the road";
  Calm still = Watch(rt, car, 2);
  EXPECT_LT(still.highest - still.lowest, 0.005f) << "parked cars do not jitter";
  EXPECT_LT(still.fastest, 0.05f);
  EXPECT_TRUE(Body(car)->IsSleeping()) << "a parked car costs the simulation nothing";

  car->Drive(hero);
  ASSERT_NE(Controller(car), nullptr);
  EXPECT_TRUE(car->Wheels->activeSelf());
  EXPECT_FALSE(car->VehicleSubstrateColider->activeSelf());
  EXPECT_EQ(car->GetVehicleStatus()->Faction, Faction::Player) << "the car joins the driver's side";
  Calm taken = Watch(rt, car, 3);
  EXPECT_NEAR(car->transform()->position().y, parked, 0.05f) << "the wheels hold it where the box did";
  EXPECT_GT(taken.lowest, parked - 0.08f) << "no drop onto the suspension";
  EXPECT_LT(taken.highest, parked + 0.08f) << "no kick off the road";
  EXPECT_LT(glm::length(Body(car)->velocity()), 0.1f) << "it settles";

  // The first axis is the throttle: three seconds at full must carry the car past z = 5. The same
  // time at the opposite value and a second with no input follow, so the hand-back comes after a
  // real drive.
  SetAxes(1, 0);
  rt.StepSeconds(3);
  SetAxes(0, 0);
  EXPECT_GT(car->transform()->position().z, 5.0f);
  SetAxes(-1, 0);
  rt.StepSeconds(3);
  SetAxes(0, 0);
  rt.StepSeconds(1);

  car->GetOut();
  EXPECT_EQ(car->Controller(), nullptr);
  // The hand-back waits for the driver's door, so the wheels are checked only once that time is
  // well past.
  rt.StepSeconds(2.5f);
  EXPECT_FALSE(car->Wheels->activeSelf()) << "handed back: the parked box again";
  EXPECT_TRUE(car->VehicleSubstrateColider->activeSelf());
  EXPECT_EQ(car->GetVehicleStatus()->Faction, Faction::NoneFaction);
  const float before = car->transform()->position().y;
  Calm back = Watch(rt, car, 2);
  EXPECT_NEAR(before, parked, 0.05f);
  EXPECT_LT(back.highest - back.lowest, 0.01f);
  EXPECT_LT(back.fastest, 0.1f);
  // The y of a unit up vector is the cosine of the tilt, so 0.999 allows about 2.6 degrees.
  const Vector3 up = car->transform()->up();
  EXPECT_GT(up.y, 0.999f) << "level, on all four corners";
}

}  // namespace
}  // namespace vehicles_test
