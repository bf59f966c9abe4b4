/*
 * Drives the on-screen controls and the keyboard through a stepping runtime and checks the values
 * that come out of Controls, InputManager and the widgets' own events. Key input is injected first
 * and becomes visible with the next Step, while pointer events go straight to an object and act
 * within the call. Widgets meet in named axes that they share: enabling a widget registers its
 * axis and disabling it removes the axis by name. That shared name is why the tests look at two
 * widgets at once and at reads after one of them is gone.
 */
#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "ui/AxisTouchButton.h"
#include "ui/ButtonOnDown.h"
#include "ui/ButtonOnUp.h"
#include "ui/ControlButtonManager.h"
#include "ui/Controls.h"
#include "ui/InputButton.h"
#include "ui/InputManager.h"
#include "ui/ThirdPersonInput.h"

#include <gtest/gtest.h>

namespace {

using engine::Input;
using engine::KeyCode;
using engine::Vector2;
using Game::GlobalComponent::ControlButtonManager;
using Game::GlobalComponent::Controls;
using Game::GlobalComponent::InputButton;
using namespace Game::Character::Input;

class ControlsTest : public ::testing::Test {
 protected:
  // Delivers a default pointer event of type E to the object at once, so the tests can check the
  // result without stepping the runtime.
  template <class E> void Send(engine::SceneObject* o) {
    engine::ui::PointerEventData d;
    engine::ui::ExecuteEvents::Execute<E>(o, d);
  }
  // googletest builds a new fixture for each test, so a test starts with its own runtime and
  // world.
  engine::Runtime rt;
};

TEST_F(ControlsTest, KeyboardFillsMoveJumpSprintAndFireThroughTheDesktopBindings) {
  auto* hubObject = rt.world().CreateObject("CameraInput");
  hubObject->AddComponent<ThirdPersonInput>();
  auto* hub = hubObject->AddComponent<InputManager>();
  // The car panel's pedal and a pair of steering buttons own the movement axes,
  // as a stick would; the bindings feed only axes that some control owns.
  rt.world().CreateObject("Pedal")->AddComponent<ControlButtonManager>();  // "Vertical"
  rt.world().CreateObject("Right")->AddComponent<AxisTouchButton>();

  // The keys must go down before the Step, since that is when the injected state becomes the
  // frame's input.
  for (KeyCode k : {KeyCode::W, KeyCode::D, KeyCode::Space, KeyCode::LeftShift, KeyCode::F}) Input::InjectKey(k, true);
  rt.Step();
  // The hub is updated by hand after the Step, so it reads the keys of the frame just begun.
  hub->GameUpdate();
  const Vector2 firstMove = hub->GetInput<Vector2>(InputType::Move, {});
  EXPECT_NEAR(firstMove.x, 0.40f, 0.005f) << "smoothed: the first frame gives about 40 %";
  EXPECT_NEAR(firstMove.y, 0.40f, 0.005f);
  EXPECT_TRUE(hub->GetInput<bool>(InputType::Jump, false));
  EXPECT_TRUE(hub->GetInput<bool>(InputType::Sprint, false));
  EXPECT_TRUE(hub->GetInput<bool>(InputType::Fire, false));
  // The second argument is the opposite of the expected value here and in the checks for released
  // keys, so merely getting it back would fail the test.
  EXPECT_FALSE(hub->GetInput<bool>(InputType::Aim, true));

  // Twelve more frames let the smoothing reach full deflection; the exact comparison below needs
  // the axis to arrive at 1, not just approach it.
  for (int i = 0; i < 12; ++i) {
    rt.Step();
    hub->GameUpdate();
  }
  EXPECT_FLOAT_EQ(hub->GetInput<Vector2>(InputType::Move, {}).y, 1);

  for (KeyCode k : {KeyCode::W, KeyCode::D, KeyCode::Space, KeyCode::LeftShift, KeyCode::F}) Input::InjectKey(k, false);
  rt.Step();
  hub->GameUpdate();
  EXPECT_FALSE(hub->GetInput<bool>(InputType::Jump, true));
  EXPECT_FALSE(hub->GetInput<bool>(InputType::Sprint, true));
  EXPECT_FALSE(hub->GetInput<bool>(InputType::Fire, true));
  // One frame after release the axis must lie strictly between 0 and 1, unlike the buttons, which
  // are already false.
  EXPECT_LT(hub->GetInput<Vector2>(InputType::Move, {}).y, 1);
  EXPECT_GT(hub->GetInput<Vector2>(InputType::Move, {}).y, 0) << "released: decays instead of dropping";
}

TEST_F(ControlsTest, ButtonGoesDownHoldsAndGoesUpOnFrameBoundaries) {
  Input::InjectKey(KeyCode::Space, true);
  rt.Step();
  EXPECT_TRUE(Controls::GetButtonDown("Jump"));
  EXPECT_TRUE(Controls::GetButton("Jump"));
  // The key is still held, so this second frame separates the one-frame "down" from the lasting
  // "held".
  rt.Step();
  EXPECT_FALSE(Controls::GetButtonDown("Jump"));
  EXPECT_TRUE(Controls::GetButton("Jump"));
  Input::InjectKey(KeyCode::Space, false);
  rt.Step();
  EXPECT_TRUE(Controls::GetButtonUp("Jump"));
  EXPECT_FALSE(Controls::GetButton("Jump"));
  rt.Step();
  EXPECT_FALSE(Controls::GetButtonUp("Jump"));
  // A name that has no key or widget reads as not pressed.
  EXPECT_FALSE(Controls::GetButton("NobodyPressesThis"));
}

TEST_F(ControlsTest, AxesOfADisabledWidgetReadZero) {
  auto* pedal = rt.world().CreateObject("Pedal")->AddComponent<ControlButtonManager>();
  // The axis name is changed while the widget is off, because enabling is what registers the axis;
  // afterwards "Lean" answers to this widget.
  pedal->SetEnabled(false);
  pedal->AxisName = "Lean";
  pedal->SetEnabled(true);
  pedal->SetAxis(1);
  EXPECT_FLOAT_EQ(Controls::GetAxis("Lean"), 1);
  pedal->SetEnabled(false);
  EXPECT_FLOAT_EQ(Controls::GetAxis("Lean"), 0);
  // A write from a disabled widget must not bring its axis back.
  pedal->SetAxis(1);
  EXPECT_FLOAT_EQ(Controls::GetAxis("Lean"), 0);
}

TEST_F(ControlsTest, ASecondWidgetOfTheSameAxisIsRefusedAndItsDisablingRemovesTheFirst) {
  auto* first = rt.world().CreateObject("First")->AddComponent<ControlButtonManager>();
  auto* second = rt.world().CreateObject("Second")->AddComponent<ControlButtonManager>();
  first->SetAxis(0.5f);
  // Both widgets use "Vertical", but this write goes to an axis that was never accepted, so
  // readers still see the 0.5 of the first.
  second->SetAxis(1);
  EXPECT_FLOAT_EQ(Controls::GetAxis("Vertical"), 0.5f) << "the first registration stays";
  // Removal works by name: turning off the refused widget takes away the axis the first one
  // registered, and the 0.75 written next reaches no reader.
  second->SetEnabled(false);
  EXPECT_FALSE(engine::CrossPlatformInput::AxisExists("Vertical"));
  first->SetAxis(0.75f);
  EXPECT_FLOAT_EQ(Controls::GetAxis("Vertical"), 0);
}

TEST_F(ControlsTest, AxisButtonPairStepsTowardItsEndAndBack) {
  // A frame has to pass first so that deltaTime holds a real frame length for the expected step.
  rt.Step();
  auto* right = rt.world().CreateObject("Right")->AddComponent<AxisTouchButton>();
  auto* left = rt.world().CreateObject("Left")->AddComponent<AxisTouchButton>();
  // The sign makes this the left end; the other button keeps its default, which pulls the axis
  // upward.
  left->axisValue = -1;
  // A single event moves the axis by 3 times the frame time: with a 1/60 s frame that is 0.05, so
  // right gives 0.05, its release 0, and left -0.05.
  const float step = 3 * engine::Time::deltaTime();
  Send<engine::ui::PointerDown>(right->gameObject());
  EXPECT_FLOAT_EQ(Controls::GetAxis("Horizontal"), step);
  // By the time of the first press the two buttons have found each other through their shared axis
  // name, in both directions.
  EXPECT_EQ(right->pairedWith.Get(), left);
  EXPECT_EQ(left->pairedWith.Get(), right);
  Send<engine::ui::PointerUp>(right->gameObject());
  EXPECT_FLOAT_EQ(Controls::GetAxis("Horizontal"), 0);
  Send<engine::ui::PointerDown>(left->gameObject());
  EXPECT_FLOAT_EQ(Controls::GetAxis("Horizontal"), -step);
  // Disabling either button removes the shared axis.
  left->SetEnabled(false);
  EXPECT_FLOAT_EQ(Controls::GetAxis("Horizontal"), 0);
  EXPECT_FALSE(engine::CrossPlatformInput::AxisExists("Horizontal"));
}

TEST_F(ControlsTest, InputButtonClicksItsUIButtonOncePerPress) {
  auto* o = rt.world().CreateObject("SuperKickButton");
  auto* button = o->AddComponent<engine::ui::Button>();
  o->AddComponent<InputButton>()->InputButtonName = "SuperKick";
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Input::InjectKey(KeyCode::B, true);
  // Holding the key for three frames still counts as one press.
  rt.StepFrames(3);
  EXPECT_EQ(clicks, 1);
  Input::InjectKey(KeyCode::B, false);
  // This frame lets the release be seen; without it the key would go up and down between two Steps
  // and there would be no second press to detect.
  rt.Step();
  Input::InjectKey(KeyCode::B, true);
  rt.Step();
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, PressAndReleaseEventsFollowThePointer) {
  auto* o = rt.world().CreateObject("Pad");
  auto* down = o->AddComponent<ButtonOnDown>();
  auto* up = o->AddComponent<ButtonOnUp>();
  int downs = 0, ups = 0;
  down->OnDownEvents.AddListener([&] { ++downs; });
  up->OnUpEvents.AddListener([&] { ++ups; });
  // Both components sit on the same object, so the zero count of releases shows that a press
  // reaches only the component made for it.
  Send<engine::ui::PointerDown>(o);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 0);
  Send<engine::ui::PointerUp>(o);
  EXPECT_EQ(ups, 1);
}

}  // namespace
