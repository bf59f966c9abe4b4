/*
 * Drives a four-wheeled car over flat ground and compares what the wheel colliders do with simple
 * hand calculations: load per wheel, acceleration, braking, turning radius and free spin. SetUp
 * builds the car above the ground, so tests that measure driving first run 50 steps to let the
 * suspension settle. Drive then sets the torques and the steering, which stay in force over the
 * following steps.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "tests/testing/CaseName.h"

namespace physics_test {

// A 1500 kg test car: a 2 x 0.6 x 4 m body on four wheels 2.8 m apart.
class WheelTest : public PhysicsFixture {
 protected:
  Rigidbody* car = nullptr;
  // The order matters: Drive treats indices 0 and 1 as the steered front wheels and 2 and 3 as the
  // driven rear ones. Wheels added later must go behind these four.
  std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right

  void SetUp() override {
    Ground();
    car = DynamicBox("Car", Vector3(0, 1.0f, 0), Vector3(2, 0.6f, 4), 1500);
    // The centre of mass is lowered but stays midway between the wheels in x and z, so at rest
    // each of the four carries the same load.
    car->SetCenterOfMass(Vector3(0, -0.3f, 0));
    const Vector3 at[] = {{-0.9f, -0.2f, 1.4f}, {0.9f, -0.2f, 1.4f}, {-0.9f, -0.2f, -1.4f}, {0.9f, -0.2f, -1.4f}};
    for (int i = 0; i < 4; ++i) wheels.push_back(AddWheel("Wheel" + std::to_string(i), at[i]));
  }
  WheelCollider* AddWheel(const std::string& name, const Vector3& local) {
    SceneObject* o = rt.world().CreateObject(name, car->transform());
    o->transform()->SetLocalPosition(local);
    auto* w = o->AddComponent<WheelCollider>();
    w->radius = 0.4f;
    return w;
  }
  // Overwrites all three inputs of the first four wheels, so Drive(0, brake, 0) also cuts the
  // motor and straightens the front wheels. The motor torque is per rear wheel, and the brake acts
  // on all four.
  void Drive(float motor, float brake, float steer) {
    for (int i = 0; i < 4; ++i) {
      wheels[i]->motorTorque = i >= 2 ? motor : 0;
      wheels[i]->brakeTorque = brake;
      wheels[i]->steerAngle = i < 2 ? steer : 0;
    }
  }
  // Signed speed along the car's nose; it turns negative when the car rolls backwards, which the
  // braking tests look for.
  float ForwardSpeed() const { return glm::dot(car->velocity(), car->transform()->forward()); }
};

TEST_F(WheelTest, RestsOnItsSuspension) {
  Steps(150);
  const float y = car->transform()->position().y;
  Steps(25);
  EXPECT_NEAR(car->transform()->position().y, y, 0.002f) << "still bouncing";
  EXPECT_LT(glm::length(car->velocity()), 0.02f);
  // Each wheel carries a quarter of the weight: 35000 x (0.15 - extension) = 3679 N.
  for (auto* w : wheels) {
    ASSERT_TRUE(w->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.force, 1500 * 9.81f / 4, 150);
    // 3679 / 35000 is 0.105 m of compression, which leaves 0.045 m of the 0.15 m travel extended.
    EXPECT_NEAR(w->suspensionExtension(), 0.15f - 3679 / 35000.0f, 0.01f);
    EXPECT_EQ(hit.collider->gameObject()->name, "Ground");
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    Vector3 pos;
    Quaternion rot;
    w->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, 0.4f, 0.01f) << "the wheel's centre sits one radius above the ground";
  }
}

TEST_F(WheelTest, AcceleratesThenBrakesToAStopWithoutReversing) {
  Steps(50);
  Drive(1000, 0, 0);
  Steps(100);
  // 2 x 1000 / 0.4 = 5000 N on 1500 kg: about 3.3 m/s^2 for 2 s.
  EXPECT_NEAR(ForwardSpeed(), 6.7f, 1.0f);
  EXPECT_NEAR(car->transform()->position().x, 0, 0.1f);
  // Rolling without much slip ties wheel speed to car speed: 6.7 m/s / 0.4 m = 16.75 rad/s, or
  // about 160 rpm.
  EXPECT_NEAR(wheels[2]->rpm(), ForwardSpeed() / 0.4f * 60 / (2 * math::Pi), 5);
  Drive(0, 1500, 0);
  // The lowest speed is taken after every step, since a short roll backwards would not show in the
  // final speed.
  float lowest = 1e9f;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    lowest = std::min(lowest, ForwardSpeed());
  }
  EXPECT_NEAR(ForwardSpeed(), 0, 0.05f);
  EXPECT_GT(lowest, -0.05f);
  EXPECT_EQ(wheels[0]->rpm(), 0.0f);
}

class BrakeRangeTest : public WheelTest, public ::testing::WithParamInterface<float> {};

TEST_P(BrakeRangeTest, TorquesAcrossTheRangeSaturateSensibly) {
  const float torque = GetParam();
  Steps(50);
  // All four wheels are driven here, unlike in Drive. The largest torque asks for 800000 / 0.4 =
  // 2,000,000 N per wheel, far beyond any grip, and must still give a finite speed.
  for (auto* w : wheels) w->motorTorque = torque;
  Steps(100);
  const float speed = ForwardSpeed();
  ASSERT_TRUE(std::isfinite(speed));
  // No tyre pushes harder than its grip: 1500 kg at 1 g at most.
  EXPECT_LT(speed, 9.81f * 2 + 0.5f);
  EXPECT_GT(speed, torque >= 1000 ? 2.0f : 0.0f);
  Drive(0, torque, 0);
  Steps(250);
  EXPECT_TRUE(std::isfinite(car->transform()->position().z));
  if (torque >= 1000) {
    EXPECT_NEAR(ForwardSpeed(), 0, 0.05f);
  }
  EXPECT_GT(ForwardSpeed(), -0.05f) << "a brake never drives backwards";
  EXPECT_GT(car->transform()->up().y, 0.95f);
}

INSTANTIATE_TEST_SUITE_P(Torques, BrakeRangeTest, ::testing::Values(10.0f, 1000.0f, 30000.0f, 800000.0f),
                         [](const auto& info) { return testing_support::CaseName(info.param, "Nm"); });

TEST_F(WheelTest, SteeringDrivesACircleThatTightensAsTheAngleGrows) {
  Steps(50);
  float last = 1e9f;
  for (float steer : {10.0f, 20.0f, 30.0f}) {
    // Each angle starts from rest at the same spot. The current height is kept so that the
    // suspension stays settled; the heading is left as it is, as the radius does not depend on it.
    car->SetPosition(Vector3(0, car->transform()->position().y, 0));
    car->SetVelocity(Vector3(0));
    car->SetAngularVelocity(Vector3(0));
    // Hold about 4 m/s: push while slower.
    float speed = 0, yawRate = 0;
    for (int i = 0; i < 250; ++i) {
      Drive(ForwardSpeed() < 4 ? 600.0f : 0.0f, 0, steer);
      Steps(1);
      speed = glm::length(car->velocity());
      yawRate = car->angularVelocity().y;
    }
    ASSERT_GT(yawRate, 0.05f) << "a right steer turns the car right (positive yaw)";
    // On a steady circle speed = yaw rate x radius. The expected radii are about 15.9, 7.7 and 4.8
    // m for 10, 20 and 30 degrees.
    const float radius = speed / yawRate;
    // A bicycle model puts it at wheelbase / tan(steer).
    EXPECT_NEAR(radius, 2.8f / std::tan(steer * math::Deg2Rad), 0.35f * radius) << steer;
    EXPECT_LT(radius, last);
    last = radius;
  }
}

TEST_F(WheelTest, ManyWheelsShareOneBody) {
  for (float z : {-0.7f, 0.0f, 0.7f})
    for (float x : {-0.9f, 0.9f}) wheels.push_back(AddWheel("Extra", Vector3(x, -0.2f, z)));
  Steps(150);
  float total = 0;
  for (auto* w : wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    // However the ten wheels share the load, their forces must add up to the car's weight of 14715
    // N.
    total += hit.force;
  }
  EXPECT_NEAR(total, 1500 * 9.81f, 400);
  EXPECT_LT(glm::length(car->velocity()), 0.05f);
}

TEST_F(WheelTest, AWheelInTheAirHangsAtFullTravelAndSpinsUp) {
  car->SetPosition(Vector3(0, 30, 0));
  // Without gravity the car stays up there, so nothing presses on the wheels and the motor torque
  // only spins them.
  car->useGravity = false;
  for (auto* w : wheels) w->motorTorque = 50;
  Steps(10);
  for (auto* w : wheels) {
    EXPECT_FALSE(w->isGrounded());
    WheelHit hit;
    EXPECT_FALSE(w->GetGroundHit(hit));
    EXPECT_FLOAT_EQ(w->suspensionExtension(), w->suspensionDistance);
    EXPECT_GT(w->rpm(), 0.0f);
  }
}

}  // namespace physics_test
