/*
 * Drives the on-screen touch controls with injected touches and checks what reaches the game's
 * input hub. Setup steps one frame so that the hub creates the controls. After that a test injects
 * a touch phase, steps the runtime so that finger and button states advance, and runs the hub's
 * own update next where the hub's answer matters. Each phase must be injected before the step it
 * is meant for, since states are reported frame by frame.
 */
#include "ui/InputWrapper.h"
#include "devtools/MobileControls.h"
#include "devtools/TouchButton.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "ui/InputManager.h"
#include "ui/ThirdPersonInput.h"

#include <gtest/gtest.h>

namespace {

using devtools::MobileControls;
using devtools::TouchButton;
using engine::Input;
using engine::TouchPhase;
using namespace Game::Character::Input;

class MobileControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so a value left by an earlier test has to be cleared before the hub publishes its
    // own.
    InputWrapper::Mobile = false;
    auto* hubObject = rt.world().CreateObject("CameraInput");
    hubObject->AddComponent<ThirdPersonInput>();
    hub = hubObject->AddComponent<InputManager>();
    rt.Step();  // the hub's first frame starts the touch framework
    controls = &MobileControls::Instance();
  }
  TouchButton* AddButton(const char* key) {
    auto* b = controls->gameObject()->AddComponent<TouchButton>();
    b->InputKey0 = key;
    b->Size = {0.5f, 0.5f};  // the top-left quarter of the screen
    return b;
  }
  // The order matters: the step moves touches and buttons on, then the hub takes in their new
  // state.
  void Frame() {
    rt.Step();
    hub->GameUpdate();
  }

  engine::Runtime rt;
  InputManager* hub = nullptr;
  MobileControls* controls = nullptr;
  const engine::Vector2 inside{100, 600}, outside{1000, 100};
};

TEST_F(MobileControlsTest, HubStartsOneFrameworkUnderTheRigRootAndPublishesMobile) {
  ASSERT_NE(controls->transform()->parent(), nullptr);
  EXPECT_EQ(controls->transform()->parent()->gameObject()->name, "GameCamera");
  EXPECT_EQ(controls->gameObject()->name, "MobileControls");
  EXPECT_TRUE(controls->isActiveAndEnabled());
  EXPECT_TRUE(hub->MobileInput);
  Frame();
  EXPECT_TRUE(InputWrapper::Mobile);
  std::vector<MobileControls*> all;
  rt.world().FindObjectsOfType(all, true);
  EXPECT_EQ(all.size(), 1u);
}

// A lifted finger shows End for one frame, which lets readers see the release, while a cancelled
// one goes straight to Invalid.
TEST_F(MobileControlsTest, LiftIsReportedAsEndForOneFrameThenInvalid) {
  devtools::SimTouch& finger = controls->touchProcessor().GetTouch(0);
  Input::InjectTouch(0, TouchPhase::Began, inside);
  rt.Step();
  EXPECT_EQ(finger.Status, devtools::TouchStatus::Start);
  Input::InjectTouch(0, TouchPhase::Moved, inside + engine::Vector2(5, 0));
  rt.Step();
  EXPECT_EQ(finger.Status, devtools::TouchStatus::Moving);
  Input::InjectTouch(0, TouchPhase::Ended, inside);
  rt.Step();
  EXPECT_EQ(finger.Status, devtools::TouchStatus::End);
  rt.Step();
  EXPECT_EQ(finger.Status, devtools::TouchStatus::Invalid);

  Input::InjectTouch(1, TouchPhase::Began, inside);
  rt.Step();
  Input::InjectTouch(1, TouchPhase::Canceled, inside);
  rt.Step();
  EXPECT_EQ(controls->touchProcessor().GetTouch(1).Status, devtools::TouchStatus::Invalid);
}

// Fire is pressed once through the other input path and not released, so its slot tells whether
// the Character group is on. It reads true with a touch outside the button, goes invalid while the
// finger holds Jump, and reads true again after the lift.
TEST_F(MobileControlsTest, HeldButtonSwitchesItsSlotGroupOffUntilReleased) {
  TouchButton* b = AddButton("Jump");
  b->DisableInputGroup = InputGroup::Character;
  engine::CrossPlatformInput::SetButtonDown("Fire");
  Input::InjectTouch(0, TouchPhase::Began, outside);
  Frame();
  EXPECT_TRUE(hub->GetInput<bool>(InputType::Fire, false)) << "a touch elsewhere presses nothing";
  Input::InjectTouch(0, TouchPhase::Ended, outside);
  rt.Step();

  Input::InjectTouch(0, TouchPhase::Began, inside);
  Frame();
  EXPECT_TRUE(controls->GetButton("Jump"));
  EXPECT_FALSE(hub->GetInput(InputType::Fire).Valid);
  EXPECT_TRUE(hub->GetInput(InputType::Aim).Valid) << "the camera group stays on";
  Frame();
  EXPECT_FALSE(hub->GetInput(InputType::Fire).Valid) << "off for as long as the finger stays";
  Input::InjectTouch(0, TouchPhase::Ended, inside);
  Frame();
  EXPECT_FALSE(controls->GetButton("Jump"));
  EXPECT_TRUE(hub->GetInput<bool>(InputType::Fire, false));
}

// Up is reported for one frame, and only after a short press. Holding for 30 frames turns the
// state to Pressed, and lifting then leads to None with no Up.
TEST_F(MobileControlsTest, TapEndsWithUpButALongPressDoesNot) {
  TouchButton* b = AddButton("Tap");
  Input::InjectTouch(0, TouchPhase::Began, inside);
  rt.Step();
  EXPECT_TRUE(controls->GetButtonDown("Tap"));
  Input::InjectTouch(0, TouchPhase::Ended, inside);
  rt.Step();
  EXPECT_TRUE(controls->GetButtonUp("Tap"));
  rt.Step();
  EXPECT_FALSE(controls->GetButtonUp("Tap"));
  EXPECT_EQ(b->State, TouchButton::ButtonState::None);

  Input::InjectTouch(0, TouchPhase::Began, inside);
  rt.StepFrames(30);  // half a second held
  EXPECT_EQ(b->State, TouchButton::ButtonState::Pressed);
  Input::InjectTouch(0, TouchPhase::Ended, inside);
  rt.Step();
  EXPECT_FALSE(controls->GetButtonUp("Tap"));
  EXPECT_EQ(b->State, TouchButton::ButtonState::None);
}

// Distance counts from where the touch began: 8 units keep the press, while 12 cancel it although
// the last move was just 4. The finger is still down at that point, so the cancellation does not
// come from a release.
TEST_F(MobileControlsTest, DraggingOffTheStartCancelsAPressWhenAsked) {
  TouchButton* b = AddButton("Drag");
  b->InvalidateOnDrag = true;
  Input::InjectTouch(0, TouchPhase::Began, inside);
  rt.Step();
  Input::InjectTouch(0, TouchPhase::Moved, inside + engine::Vector2(8, 0));
  rt.Step();
  EXPECT_TRUE(controls->GetButton("Drag"));
  Input::InjectTouch(0, TouchPhase::Moved, inside + engine::Vector2(12, 0));
  rt.Step();
  EXPECT_FALSE(controls->GetButton("Drag"));
  EXPECT_EQ(b->State, TouchButton::ButtonState::None);
}

}  // namespace
