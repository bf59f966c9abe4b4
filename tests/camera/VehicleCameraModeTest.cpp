/*
 * Sends a target along a straight path and checks how the chase and fly cameras settle in
 * distance, yaw and pitch. Tests on the rig call Drive first, so that travel and facing are in
 * place, and then Start, which hands the mode to a manager. Configuration changes come after
 * Start, because activating a mode restores the loaded values. The mover sets the travel and the
 * transform the facing, so the two can differ, as in reversing or sliding sideways.
 */
#include <cmath>
#include <vector>

#include "RigFixture.h"
#include "camera/Config/CarConfig.h"
#include "camera/Config/FlyConfig.h"
#include "camera/Modes/FlyCameraMode.h"
#include "camera/Modes/VehicleCameraMode.h"
#include "camera/Utils/Math.h"
#include "devtools/WaypointMover.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/math/Vectors.h"

namespace {

using namespace camera_test;
using devtools::WaypointMover;
using engine::CrossPlatformInput;
using Game::Character::Modes::FlyCameraMode;
using Game::Character::Modes::VehicleCameraMode;
using Game::Character::Utils::Math;

constexpr float Pi = 3.14159265f;
// Mover speeds are in units per second while the turn thresholds are in km/h: 30 km/h is about
// 8.33 units per second.
constexpr float KmhToMs = 1 / 3.6f;

// SetUp stops short of activating the mode, so that a test can arrange the travel before calling
// Start.
template <class Mode, class ModeConfig>
class ChaseRig : public RigFixture {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    lookX = CrossPlatformInput::RegisterAxis("Horizontal_R");
    lookY = CrossPlatformInput::RegisterAxis("Vertical_R");
    mover = target->AddComponent<WaypointMover>();
    // With this on, the target would turn into its travel, and the sideways and reversing cases
    // could not be set up.
    mover->FaceTravel = false;
    engine::SceneObject* o = rt.world().CreateObject("Chase", root->transform());
    o->AddComponent<ModeConfig>();
    mode = o->AddComponent<Mode>();
    camera->transform()->SetPosition(Vector3(0, 3, -6));
  }
  void TearDown() override {
    lookX->Update(0);
    lookY->Update(0);
    CrossPlatformInput::UnRegisterVirtualAxis("Horizontal_R");
    CrossPlatformInput::UnRegisterVirtualAxis("Vertical_R");
    RigFixture::TearDown();
  }
  // Travel from the origin along dir at speed (units per second), facing `facing`.
  void Drive(const Vector3& dir, float speed, const Vector3& facing = Vector3(0, 0, 1)) {
    target->transform()->SetForward(facing);
    // The path starts where the target is now, so a second Drive changes course without a jump.
    // Its length keeps the end out of reach: 80 units per second over 240 frames covers only about
    // 320. For a standing target pass a direction with speed 0.
    const Vector3 from = target->transform()->position();
    mover->Waypoints = {from, from + engine::math::Normalize(dir) * 100000.0f};
    mover->Speed = speed;
    mover->Start();
  }
  void Start() { manager = MakeManager(mode); }
  float Yaw() const {
    float yaw, elev;
    Math::ToSpherical(camera->transform()->forward(), yaw, elev);
    return yaw;
  }
  float PitchDegrees() const {
    float yaw, elev;
    Math::ToSpherical(camera->transform()->forward(), yaw, elev);
    return -elev * Math::Rad2Deg;
  }
  // Measured to the point the camera looks at, which for the chase camera lies two up and two back
  // from the vehicle.
  float CameraDistance() const { return engine::math::Distance(CameraPos(), mode->cameraTarget); }

  Mode* mode = nullptr;
  WaypointMover* mover = nullptr;
  CameraManager* manager = nullptr;
  std::shared_ptr<CrossPlatformInput::VirtualAxis> lookX, lookY;
};

using VehicleTest = ChaseRig<VehicleCameraMode, Game::Character::Config::CarConfig>;
using FlyTest = ChaseRig<FlyCameraMode, Game::Character::Config::FlyConfig>;

// --- the chase camera ---

struct DistanceCase {
  const char* name;
  float speed, distance;
};
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class VehicleDistanceTest : public VehicleTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(VehicleDistanceTest, PullsBackWithSpeedFromALookAtPointTwoUpAndTwoBack) {
  Drive(Vector3(0, 0, 1), GetParam().speed);
  Start();
  Frames(240);
  EXPECT_NEAR(CameraDistance(), GetParam().distance, 0.02f);
  const Vector3 offset = mode->cameraTarget - mode->targetPos;
  EXPECT_NEAR(offset.x, 0, 1e-3f);
  EXPECT_NEAR(offset.y, 2, 1e-3f);
  EXPECT_NEAR(offset.z, -2, 1e-3f);
  EXPECT_NEAR(Yaw(), 0, 1e-3f) << "behind the travel";
  EXPECT_NEAR(PitchDegrees(), 0, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, VehicleDistanceTest,
                         ::testing::Values(DistanceCase{"Standing", 0, 2}, DistanceCase{"TenPerSecond", 10, 2.6f},
                                           DistanceCase{"DoubledAt33", 33.3f, 3.998f},
                                           DistanceCase{"CappedAtFour", 80, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TurnCase {
  const char* name;
  Vector3 travel;
  float kmh;
  float yaw;  // where the camera settles, radians
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class VehicleTurnTest : public VehicleTest, public ::testing::WithParamInterface<TurnCase> {};

// The vehicle faces +z; the camera starts behind it and the travel decides where it ends.
TEST_P(VehicleTurnTest, SettlesBehindTheTravelOnlyAboveTheThreshold) {
  Drive(GetParam().travel, GetParam().kmh * KmhToMs);
  Start();
  mode->Configuration()->SetFloat("Default", "DefaultYRotation", 10);
  Frames(60);
  EXPECT_NEAR(Yaw(), 0, 1e-3f) << "the first second stands behind the vehicle";
  // Five seconds cover the wait after the first second as well as the slow start of the turn.
  Frames(300);
  // Straight back can be read as pi or as -pi. Wrapping the difference keeps a correct result from
  // looking like an error of 2 pi.
  float yawError = Yaw() - GetParam().yaw;
  Math::ToPIRange(yawError);
  EXPECT_NEAR(yawError, 0, 0.01f);
  EXPECT_NEAR(PitchDegrees(), 10, 0.01f) << "the pitch always returns";
}

// The two sideways cases lie on either side of the 20 km/h threshold and differ only in speed.
INSTANTIATE_TEST_SUITE_P(Travel, VehicleTurnTest,
                         ::testing::Values(TurnCase{"SidewaysAbove20KmhTurnsBehindIt", Vector3(1, 0, 0), 30, Pi / 2},
                                           TurnCase{"ReversingFacesTheFront", Vector3(0, 0, -1), 30, Pi},
                                           TurnCase{"SidewaysBelow20KmhKeepsTheYaw", Vector3(1, 0, 0), 19, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleTest, TurnStartsASecondAfterTheStickAndSpeedsUpTenPercentAFrame) {
  Drive(Vector3(0, 0, 1), 30 * KmhToMs);
  Start();
  mode->Configuration()->SetFloat("Default", "AutoTurnMaxSpeed", 60);
  Frames(90);
  lookX->Update(0.01f);
  Frames(30);
  lookX->Update(0);
  const float turned = Yaw();
  // A large turn is needed, or the camera would be back behind the travel before its speed could
  // reach the maximum.
  ASSERT_GT(std::fabs(turned), 2.f);
  Frames(60);
  EXPECT_NEAR(Yaw(), turned, 1e-4f) << "nothing turns within a second of the stick";
  std::vector<float> speeds;
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    // Only frames in which the camera is still turning count; once the yaw is within 0.001 rad the
    // turn is done.
    if (mode->autoCameraVelocityTurn && std::fabs(Yaw()) > 1e-3f) speeds.push_back(mode->autoRotSpeed);
  }
  // Growing from 5 by a tenth per frame takes 27 steps to reach 60, so fewer samples might end
  // before the maximum.
  ASSERT_GT(speeds.size(), 30u);
  EXPECT_GE(speeds.front(), 5.f);
  EXPECT_LE(speeds.front(), 5.5f + 1e-3f);
  for (size_t i = 1; i < speeds.size(); ++i) {
    // The step onto the maximum is cut short and does not keep the ratio: after 26 steps from 5
    // the speed is about 59.6, and the next is 60, not 65.5.
    if (speeds[i] < 60) {
      EXPECT_NEAR(speeds[i] / speeds[i - 1], 1.1f, 1e-4f) << "frame " << i;
    }
    EXPECT_GE(speeds[i], speeds[i - 1]) << "never slows while turning";
  }
  EXPECT_FLOAT_EQ(speeds.back(), 60) << "up to the maximum";
  EXPECT_NEAR(Yaw(), 0, 1e-3f) << "and ends behind the travel";
}

// Following starts above 20 km/h but lasts down to 2, so a vehicle that slows down does not lose
// it at once. The speeds of 3 and 1 km/h lie on either side of that lower limit.
TEST_F(VehicleTest, KeepsFollowingTheTravelDownToATenthOfTheThreshold) {
  Drive(Vector3(0, 0, 1), 30 * KmhToMs);
  Start();
  Frames(150);
  // At 3 km/h the follow could not start by itself, so it must already be running before the
  // vehicle slows.
  ASSERT_TRUE(mode->autoCameraVelocityTurn);
  Drive(Vector3(1, 0, 0), 3 * KmhToMs);  // 3 km/h: still followed
  Frames(300);
  EXPECT_NEAR(Yaw(), Pi / 2, 0.01f);
  Drive(Vector3(0, 0, 1), 1 * KmhToMs);  // 1 km/h: the follow lets go
  Frames(300);
  EXPECT_FALSE(mode->autoCameraVelocityTurn);
  EXPECT_NEAR(Yaw(), Pi / 2, 0.01f);
  // Letting go also puts the turn speed back to its starting value, so the next turn speeds up
  // from slow again.
  EXPECT_FLOAT_EQ(mode->autoRotSpeed, 5);
}

// The same travel turns the camera to pi/2 when time runs, so a steady yaw here is due to the
// pause. The finite check covers divisions by a frame time of zero.
TEST_F(VehicleTest, NothingTurnsWhilePaused) {
  Drive(Vector3(1, 0, 0), 30 * KmhToMs);
  Start();
  Frames(70);
  engine::Time::SetTimeScale(0);
  const float yaw = Yaw();
  Frames(120);
  EXPECT_FLOAT_EQ(Yaw(), yaw);
  EXPECT_TRUE(Math::IsFinite(CameraPos()));
}

// --- the fly camera ---

struct ElevationCase {
  const char* name;
  Vector3 velocity;
  float degrees;
};
void PrintTo(const ElevationCase& c, std::ostream* os) { *os << c.name; }

// The function is static and takes only a velocity, so no rig is built.
class FlightElevationTest : public ::testing::TestWithParam<ElevationCase> {};

TEST_P(FlightElevationTest, FollowsTheSlopeAndIsLevelWithoutAFlight) {
  const float e = FlyCameraMode::FlightElevation(GetParam().velocity);
  ASSERT_TRUE(std::isfinite(e));
  EXPECT_NEAR(e * Math::Rad2Deg, GetParam().degrees, 1e-3f);
}

// The angle is that of the vertical part against the horizontal length: 3 up over 3 along is 45
// degrees. With no horizontal part it is 90, and a zero or NaN velocity counts as level.
INSTANTIATE_TEST_SUITE_P(Velocities, FlightElevationTest,
                         ::testing::Values(ElevationCase{"Hovering", Vector3(0, 0, 0), 0},
                                           ElevationCase{"Level", Vector3(-3, 0, 0), 0},
                                           ElevationCase{"Diving", Vector3(0, -5, 5), -45},
                                           ElevationCase{"Climbing", Vector3(3, 3, 0), 45},
                                           ElevationCase{"StraightUp", Vector3(0, 2, 0), 90},
                                           ElevationCase{"Broken", Vector3(std::nanf(""), 0, 1), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlyTest, FirstSecondStandsBehindTheHeroPitchedDownHisDive) {
  Drive(Vector3(0, -1, 1), 20);
  Start();
  for (int i = 0; i < 50; ++i) {
    Frames(1);
    EXPECT_EQ(mode->targetPos, target->transform()->position()) << "the follow point is the hero, frame " << i;
  }
  // Confirms that the checks around it still fall within the first second; 50 frames are about
  // 0.83 s.
  ASSERT_GT(mode->activateTimeout, 0.f);
  EXPECT_NEAR(Yaw(), 0, 1e-3f);
  EXPECT_NEAR(PitchDegrees(), 45, 0.01f);
  EXPECT_EQ(mode->cameraTarget, target->transform()->position()) << "it looks at the hero himself";
  Frames(200);
  EXPECT_NEAR(PitchDegrees(), 45, 0.01f) << "and keeps to the dive afterwards";
  // At speed 20 this is 2 * 1.6 = 3.2.
  EXPECT_NEAR(CameraDistance(), 2 * (1 + 0.03f * 20), 0.1f);
}

TEST_F(FlyTest, HoveringStillLooksLevel) {
  Drive(Vector3(0, 0, 1), 0);
  Start();
  // Moved off zero so that the level view has to be reached and is not just the starting state.
  mode->rotY = 0.5f;
  Frames(300);
  EXPECT_NEAR(PitchDegrees(), 0, 1e-3f);
  EXPECT_TRUE(Math::IsFinite(CameraPos()));
  EXPECT_NEAR(CameraDistance(), 2, 0.01f);
}

TEST_F(FlyTest, EveryActivationStartsFromTheLoadedValues) {
  Drive(Vector3(0, 0, 1), 0);
  Start();
  Frames(5);
  mode->Configuration()->SetFloat("Default", "Distance", 5);
  mode->SetCameraConfigMode("Glide");
  // Together with the 5 frames before, this outlasts the first second, so a positive timeout at
  // the end can only come from the new activation.
  Frames(60);
  // Clearing the mode first makes the next call a fresh activation and not a repeat of the current
  // mode.
  manager->SetMode(static_cast<CameraMode*>(nullptr));
  manager->SetMode(mode);
  EXPECT_EQ(mode->Configuration()->GetCurrentMode(), "Default");
  EXPECT_FLOAT_EQ(mode->Configuration()->GetFloat("Default", "Distance"), 2) << "the run-time change is gone";
  EXPECT_GT(mode->activateTimeout, 0.f);
}

}  // namespace
