/*
 * Steps a full camera rig frame by frame and checks where the third-person modes put the camera.
 * The fixture registers the look axes, sets up the configuration and the mode on one object and
 * hands the mode to a manager. Tests then move the target or feed the axes, and read the result
 * mostly from the camera's own transform. Many begin with 70 frames, a little over a second at 60
 * frames per second, because the mode holds the camera behind the target for its first second.
 */
#include <cmath>

#include "RigFixture.h"
#include "camera/Config/ThirdPersonConfig.h"
#include "camera/IAutoAimSource.h"
#include "camera/Modes/ThirdPersonCameraMode.h"
#include "camera/Utils/Math.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/math/Vectors.h"
#include "engine/physics/Collider.h"

namespace {

using namespace camera_test;
using engine::CrossPlatformInput;
using Game::Character::Modes::ThirdPersonCameraMode;
using Game::Character::Modes::ThirdPersonCameraModeBIG;
using Game::Character::Utils::Math;

// One fixture serves both modes; SetUp picks the configuration component that belongs to Mode.
template <class Mode>
class OnFootRig : public RigFixture {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    lookX = CrossPlatformInput::RegisterAxis("Horizontal_R");
    lookY = CrossPlatformInput::RegisterAxis("Vertical_R");
    engine::SceneObject* o = rt.world().CreateObject("ThirdPerson", root->transform());
    if constexpr (std::is_same_v<Mode, ThirdPersonCameraModeBIG>)
      o->AddComponent<Game::Character::Config::ThirdPersonConfigBIG>();
    else
      o->AddComponent<Game::Character::Config::ThirdPersonConfig>();
    mode = o->AddComponent<Mode>();
    // This is sqrt(3 * 3 + 6 * 6), about 6.7 m, from a target at the origin, so the camera has to
    // travel before it settles.
    camera->transform()->SetPosition(Vector3(0, 3, -6));
    manager = MakeManager(mode);
  }
  // The input axes, the Aim button and the aim source are static state that would outlast the
  // test. They are reset here even for tests that never touch them, so one that stops early on a
  // failed ASSERT leaves nothing pressed for the next.
  void TearDown() override {
    lookX->Update(0);
    lookY->Update(0);
    CrossPlatformInput::UnRegisterVirtualAxis("Horizontal_R");
    CrossPlatformInput::UnRegisterVirtualAxis("Vertical_R");
    CrossPlatformInput::SetButtonUp("Aim");
    IAutoAimSource::Unregister();
    RigFixture::TearDown();
  }
  // In radians, 0 along +z and pi/2 along +x. It is taken from the camera's transform, so it shows
  // what was really applied and not what the mode intended.
  float Yaw() const {
    float yaw, elev;
    Math::ToSpherical(camera->transform()->forward(), yaw, elev);
    return yaw;
  }
  // The elevation's sign is flipped, so looking down gives positive degrees.
  float PitchDegrees() const {
    float yaw, elev;
    Math::ToSpherical(camera->transform()->forward(), yaw, elev);
    return -elev * Math::Rad2Deg;
  }
  Mode* mode = nullptr;
  CameraManager* manager = nullptr;
  std::shared_ptr<CrossPlatformInput::VirtualAxis> lookX, lookY;
};

using ThirdPersonTest = OnFootRig<ThirdPersonCameraMode>;

TEST_F(ThirdPersonTest, SitsBehindTheHeroAtTheConfiguredDistance) {
  Frames(240);  // closing in from 6.7 m at the clip speed of 5 % per physics step
  const float D = mode->Configuration()->GetFloat("Distance");
  const Vector3 offset = mode->Configuration()->GetVector3("TargetOffset");
  EXPECT_NEAR(CameraPos().x, offset.x, 1e-3f);
  EXPECT_NEAR(CameraPos().y, offset.y, 1e-3f);
  EXPECT_NEAR(CameraPos().z, -D, 0.01f);
  EXPECT_NEAR(camera->transform()->forward().z, 1, 1e-4f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
  EXPECT_EQ(mode->targetPos, Vector3(0, 0, 0)) << "built-in values: the follow point is the filtered target";
}

// The stick is held fully over for the whole half second, yet the yaw must match the target's
// heading: +x is pi/2.
TEST_F(ThirdPersonTest, FirstSecondAfterActivationStandsBehindTheTargetWhateverTheInput) {
  target->transform()->SetForward(Vector3(1, 0, 0));
  lookX->Update(1);
  Frames(30);
  EXPECT_NEAR(Yaw(), 3.14159265f / 2, 1e-3f);
}

// The whole test takes 27 frames, about 0.45 s, so the hold cannot have run out by itself; only
// the steering can have ended it.
TEST_F(ThirdPersonTest, SteeringTheHeroEndsTheFirstSecondsHoldOnHisBack) {
  auto moveY = CrossPlatformInput::RegisterAxis("Vertical");
  Frames(5);
  // The steering must reach the mode before the hero's heading changes, otherwise the hold would
  // still turn the camera after him.
  moveY->Update(-1);  // he is steered back toward the camera and turns round
  Frames(2);
  target->transform()->SetForward(Vector3(1, 0, 0));
  Frames(20);
  moveY->Update(0);
  // TearDown only knows the look axes, so this one is removed here.
  CrossPlatformInput::UnRegisterVirtualAxis("Vertical");
  EXPECT_NEAR(Yaw(), 0, 1e-3f) << "the camera no longer swings after his heading";
  EXPECT_LE(mode->activateTimeout, 0.f);
}

struct PitchCase {
  const char* configMode;
  float limit;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the case in failure
// messages.
void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.configMode; }

class PitchLimitTest : public ThirdPersonTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchLimitTest, DraggingStopsAtTheModesLimit) {
  mode->SetCameraConfigMode(GetParam().configMode);
  Frames(70);
  lookY->Update(-1);  // drag to look down
  Frames(20);
  EXPECT_NEAR(PitchDegrees(), GetParam().limit, 0.01f);
  lookY->Update(1);
  // Twice the frames of the first drag, because the pitch now crosses the full range: with a limit
  // of 80 it goes from 80 to -80, which is 160 degrees.
  Frames(40);
  EXPECT_NEAR(PitchDegrees(), -GetParam().limit, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Modes, PitchLimitTest,
                         ::testing::Values(PitchCase{"Default", 80}, PitchCase{"SuperFlyNearWalls", 50}),
                         [](const auto& info) { return std::string(info.param.configMode); });

TEST_F(ThirdPersonTest, SwingsBackBehindTheHeroAfterThePlayerStopsTurning) {
  Frames(70);
  lookX->Update(0.05f);
  Frames(10);
  lookX->Update(0);
  const float turned = Yaw();
  // Without a real turn the later checks would pass with nothing to swing back; 0.5 is also well
  // clear of the 0.1 rad at which the swing ends.
  ASSERT_GT(std::fabs(turned), 0.5f);
  Frames(50);  // within AutoResetTimeout (1 s) nothing swings
  EXPECT_NEAR(Yaw(), turned, 1e-3f);
  Frames(120);
  EXPECT_LT(std::fabs(Yaw()), 0.1f);
  EXPECT_FALSE(mode->hasRotated) << "the swing ends once within 0.1 rad";
}

// At 60 frames per second a jump of 100 units in one frame would read as 6000 units per second;
// the cap of 5 units per frame makes it 300.
TEST_F(ThirdPersonTest, ATeleportCountsAsFiveUnitsOfFollowSpeed) {
  Frames(70);
  target->transform()->SetPosition(Vector3(100, 0, 0));
  Frames(1);
  const float dt = engine::Time::unscaledDeltaTime();
  EXPECT_LE(mode->targetVelocity, 5 / dt + 1e-3f);
  EXPECT_GT(mode->targetVelocity, 0.f);
}

TEST_F(ThirdPersonTest, DeadZoneHoldsTheFollowPointUntilTheTargetLeavesTheEllipse) {
  mode->Configuration()->SetVector2("Default", "DeadZone", engine::Vector2(1, 2));
  Frames(70);
  const Vector3 start = mode->targetPos;
  target->transform()->SetPosition(Vector3(0.9f, 0, 0));
  Frames(20);
  EXPECT_NEAR(engine::math::Distance(mode->targetPos, start), 0, 1e-4f) << "0.9 sideways: inside";
  target->transform()->SetPosition(Vector3(0, 0, 1.9f));
  Frames(20);
  EXPECT_NEAR(engine::math::Distance(mode->targetPos, start), 0, 1e-4f) << "1.9 forward: inside";
  target->transform()->SetPosition(Vector3(3, 0, 0));
  Frames(20);
  // The remaining gap is taken into the camera's axes, since the ellipse's width of 1 is sideways
  // and its 2 is forward as the camera sees them.
  const Vector3 l = camera->transform()->InverseTransformDirection(Vector3(3, 0, 0) - mode->targetPos);
  const float a = std::atan2(l.x, l.z);
  // Straight sideways, a is pi/2 and the edge lies at 1; straight ahead, a is 0 and it lies at 2.
  const float edge = std::hypot(std::sin(a) * 1, std::cos(a) * 2);
  EXPECT_GT(engine::math::Distance(mode->targetPos, start), 1.5f) << "the follow point moved";
  EXPECT_NEAR(engine::math::Magnitude(l), edge, 0.01f) << "and trails with the target on the edge";
}

TEST_F(ThirdPersonTest, WallBehindTheHeroPullsTheCameraIn) {
  engine::SceneObject* wall = rt.world().CreateObject("Wall");
  // The box is 0.1 thick, so its near face is at -1.25 + 0.05 = -1.2, the figure used in the
  // checks below.
  wall->transform()->SetPosition(Vector3(0, 0, -1.25f));
  wall->AddComponent<engine::BoxCollider>()->size = Vector3(6, 6, 0.1f);
  engine::SceneObject* body = rt.world().CreateObject("Body", target->transform());
  body->SetTag("Player");
  body->AddComponent<engine::CapsuleCollider>();
  Frames(240);
  const float d = engine::math::Distance(CameraPos(), mode->cameraTarget);
  EXPECT_NEAR(d, 1.2f - collision->GetRaycastTolerance(), 0.05f) << "the tolerance short of the wall's face";
  EXPECT_GT(CameraPos().z, -1.2f) << "on the hero's side of the wall";
  EXPECT_TRUE(Math::IsFinite(CameraPos()));
}

// A NaN that got into a smoothed value would stay there, as each later step builds on the last.
// The test therefore checks the frames with the broken position and also the return to a good one.
TEST_F(ThirdPersonTest, BrokenTargetPositionNeverPutsNaNOnTheCamera) {
  Frames(70);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  target->transform()->SetPosition(Vector3(nan, 0, 0));
  Frames(5);
  EXPECT_TRUE(Math::IsFinite(CameraPos()));
  EXPECT_TRUE(Math::IsFinite(camera->transform()->forward()));
  target->transform()->SetPosition(Vector3(1, 0, 0));
  Frames(60);
  EXPECT_TRUE(Math::IsFinite(mode->cameraTarget)) << "recovers once the target is sane again";
  EXPECT_NEAR(mode->targetPos.x, 1, 1e-3f);
}

// At 60 frames per second 0.25 s is 15 frames; advanced twice per frame, the blend needs 7.5,
// hence the 8 below.
TEST_F(ThirdPersonTest, ConfigurationModesBlendUnderTheRigAndCanSwitchToOrthographic) {
  Frames(70);
  auto* config = mode->Configuration();
  config->SetBool("Aim", "Orthographic", true);
  mode->SetCameraConfigMode("Aim");
  // The mode's frame step and the configuration's own step both advance the
  // blend, so the 0.25 s transition is over after half of it.
  Frames(8);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
  EXPECT_TRUE(camera->orthographic);
  mode->SetCameraConfigMode("Default");
  // One frame is enough here: the projection changes back without waiting for the blend to finish.
  Frames(1);
  EXPECT_FALSE(camera->orthographic);
  const Vector3 before = CameraPos();
  mode->EnableOrthoCamera(false);
  EXPECT_EQ(CameraPos(), before) << "the projection it already has: nothing moves";
}

class FakeAim : public engine::Behaviour, public IAutoAimSource {
 public:
  engine::Ref<engine::SceneObject> target;
  bool UseAutoAim() const override { return true; }
  engine::SceneObject* AutoAimTarget() const override { return target.Get(); }
  engine::Vector3 TargetLocalOffset() const override { return Vector3(0, 0, 0); }
};

// The enemy stands toward +x, so turning to it raises the yaw. Six frames (0.1 s) fall inside the
// 0.2 s of turning, and 14 more take it past the end.
TEST_F(ThirdPersonTest, AimingTurnsTowardTheTargetForAMomentOnly) {
  engine::SceneObject* enemy = rt.world().CreateObject("Enemy");
  enemy->transform()->SetPosition(Vector3(10, 0, 0));
  auto* aim = rt.world().CreateObject("Aiming")->AddComponent<FakeAim>();
  aim->target.Reset(enemy);
  IAutoAimSource::Register(aim, aim);
  Frames(70);
  const float before = Yaw();
  CrossPlatformInput::SetButtonDown("Aim");
  Frames(6);
  const float turned = Yaw();
  EXPECT_GT(turned, before + 0.01f);
  EXPECT_FALSE(mode->currentAutoAimPerformed);
  Frames(14);
  EXPECT_TRUE(mode->currentAutoAimPerformed) << "0.2 s of turning";
  const float held = Yaw();
  Frames(10);
  EXPECT_NEAR(Yaw(), held, 1e-3f) << "no further turn while aim is held";
  CrossPlatformInput::SetButtonUp("Aim");
  Frames(2);
  EXPECT_FALSE(mode->currentAutoAimPerformed) << "re-armed";
}

using ThirdPersonBigTest = OnFootRig<ThirdPersonCameraModeBIG>;

// In real time the one-second hold would be over after these frames. The next test runs the same
// 72 frames at the same scale on the other mode and expects the opposite.
TEST_F(ThirdPersonBigTest, TimersFollowTheTimeScale) {
  EXPECT_EQ(mode->Type(), Type::ThirdPersonBig);
  engine::Time::SetTimeScale(0.25f);
  Frames(72);  // 1.2 s of real time, 0.3 s of game time
  EXPECT_GT(mode->activateTimeout, 0.f) << "still snapping behind the target";
}

TEST_F(ThirdPersonTest, TimersUseRealTime) {
  engine::Time::SetTimeScale(0.25f);
  Frames(72);
  EXPECT_LT(mode->activateTimeout, 0.f);
}

}  // namespace
