// The desktop turns the on-foot camera through the shipped key and mouse
// bindings: the mouse by a few degrees per centimetre of travel while the
// cursor is locked, the look keys by a steady rate while held.
#include <cmath>

#include "RigFixture.h"
#include "camera/Config/ThirdPersonConfig.h"
#include "camera/Modes/ThirdPersonCameraMode.h"
#include "camera/Utils/Math.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "ui/GameCursor.h"

namespace {

using namespace camera_test;
using Game::Character::Input::GameCursor;
using Game::Character::Modes::ThirdPersonCameraMode;
using Game::Character::Utils::Math;

// Sets up a third-person mode with a live cursor, and reads the camera's forward direction back as
// angles so that tests can compare before and after an injected input.
class DesktopLookTest : public RigFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first because the lines below use its root and camera.
    RigFixture::SetUp();
    engine::SceneObject* o = rt.world().CreateObject("ThirdPerson", root->transform());
    o->AddComponent<Game::Character::Config::ThirdPersonConfig>();
    mode = o->AddComponent<ThirdPersonCameraMode>();
    mode->AutoReset = false;
    camera->transform()->SetPosition(Vector3(0, 3, -6));
    MakeManager(mode);
    cursor = rt.world().CreateObject("Cursor")->AddComponent<GameCursor>();
    Frames(70);  // past the first second, in which the camera keeps behind the hero
  }
  void TearDown() override {
    // The lock and the injected keys are reached through static calls and could carry over into
    // the next test, so both are let go before the base fixture is torn down.
    cursor->Free();
    engine::Input::ReleaseAll();
    RigFixture::TearDown();
  }
  // The tests subtract two readings without wrapping, so a turn must not cross the seam of the
  // angle range.
  float YawDegrees() const {
    float yaw, elev;
    Math::ToSpherical(camera->transform()->forward(), yaw, elev);
    return yaw * Math::Rad2Deg;
  }
  // The elevation's sign is flipped, so looking up lowers this value; that is why the mouse test
  // subtracts the later reading from the earlier one.
  float PitchDegrees() const {
    float yaw, elev;
    Math::ToSpherical(camera->transform()->forward(), yaw, elev);
    return -elev * Math::Rad2Deg;
  }
  // Pixels of one centimetre of pointer travel on this screen.
  static float Centimetre() { return engine::app::Application::Dpi() / 2.54f; }

  ThirdPersonCameraMode* mode = nullptr;
  GameCursor* cursor = nullptr;
};

TEST_F(DesktopLookTest, ACentimetreOfMouseTravelTurnsAFewDegrees) {
  ASSERT_TRUE(GameCursor::IsLocked()) << "entering play locks the cursor";
  EXPECT_FALSE(engine::Input::mouseStandsInForFinger()) << "a locked mouse presses no widget";
  const float yaw0 = YawDegrees();
  engine::Input::InjectMouseDelta({Centimetre(), 0});
  Frames(2);
  const float turned = YawDegrees() - yaw0;
  EXPECT_GT(turned, 2.f);
  EXPECT_LT(turned, 10.f);

  const float pitch0 = PitchDegrees();
  engine::Input::InjectMouseDelta({0, Centimetre()});
  Frames(2);
  const float lifted = pitch0 - PitchDegrees();
  EXPECT_GT(lifted, 2.f) << "moving the mouse up looks up";
  EXPECT_LT(lifted, 10.f);
}

TEST_F(DesktopLookTest, AHeldLookKeyTurnsAtASteadyRate) {
  const float yaw0 = YawDegrees();
  engine::Input::InjectKey(engine::KeyCode::L, true);
  Frames(30);  // half a second
  const float half = YawDegrees() - yaw0;
  Frames(30);
  engine::Input::InjectKey(engine::KeyCode::L, false);
  // One more frame takes in the release before the total is read, so the comparison ten frames
  // later sees a camera at rest.
  Frames(1);
  const float full = YawDegrees() - yaw0;
  EXPECT_GT(full, 45.f);
  EXPECT_LT(full, 180.f);
  // The tolerance is a tenth of the total: for a turn of 90 degrees, twice the first half may be
  // off by 9.
  EXPECT_NEAR(full, 2 * half, 0.1f * full) << "the same every half second";
  Frames(10);
  EXPECT_NEAR(YawDegrees() - yaw0, full, 1e-3f) << "released, it stops";
}

TEST_F(DesktopLookTest, EscapeFreesTheMouseForTheWidgetsAndAClickLocksItAgain) {
  engine::Input::InjectKey(engine::KeyCode::Escape, true);
  Frames(1);
  engine::Input::InjectKey(engine::KeyCode::Escape, false);
  EXPECT_FALSE(GameCursor::IsLocked());
  EXPECT_TRUE(engine::Input::mouseStandsInForFinger()) << "a free cursor is a finger";
  const float yaw0 = YawDegrees();
  // Five times the travel that turns a locked camera by at least 2 degrees, so a leak of the
  // motion would far exceed the tolerance.
  engine::Input::InjectMouseDelta({5 * Centimetre(), 0});
  Frames(2);
  EXPECT_NEAR(YawDegrees(), yaw0, 1e-3f) << "a free mouse does not turn the camera";

  engine::Input::InjectMouseButton(0, true);
  // Press and release each get a frame of their own, so the click is seen as two changes.
  Frames(1);
  engine::Input::InjectMouseButton(0, false);
  Frames(1);
  EXPECT_TRUE(GameCursor::IsLocked()) << "a click into the game view";
  // A time scale of 0 stands for the pause. One frame has to run before the cursor reacts to it.
  engine::Time::SetTimeScale(0);
  Frames(1);
  EXPECT_FALSE(GameCursor::IsLocked()) << "the pause frees it";
  // The same press that locked the cursor a moment ago must do nothing now.
  engine::Input::InjectMouseButton(0, true);
  Frames(1);
  engine::Input::InjectMouseButton(0, false);
  EXPECT_FALSE(GameCursor::IsLocked()) << "no lock while paused";
}

}  // namespace
