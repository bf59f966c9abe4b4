/*
 * Drives the input hub one frame at a time and checks what ends up in its slots. Virtual buttons,
 * axes and mouse movement are injected first, then the current preset turns them into typed slots,
 * and readers fetch a slot with a default to fall back on. A slot gives its stored value only if
 * it is valid and holds the requested type. The tests also cover switching groups and presets, and
 * how the hub is found or created.
 */
#include <gtest/gtest.h>

#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "ui/InputManager.h"
#include "ui/ThirdPersonInput.h"

namespace {

using engine::CrossPlatformInput;
using engine::Vector2;
using namespace Game::Character::Input;

// A preset of another kind that writes one slot with a marker.
class MarkerInput : public GameInput {
 public:
  enum InputPreset kind = InputPreset::Custom;
  float marker = 7;
  InputPreset PresetType() const override { return kind; }
  void UpdateInput(InputSlots& slots) override { SetInput(slots, InputType::Zoom, marker); }
};

class InputManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* o = rt.world().CreateObject("CameraInput");
    // The preset is added before the hub because the hub collects its presets when it is created.
    preset = o->AddComponent<ThirdPersonInput>();
    hub = o->AddComponent<InputManager>();
    // The stick widgets own these axes; here the test is the stick.
    horizontal = CrossPlatformInput::RegisterAxis("Horizontal");
    vertical = CrossPlatformInput::RegisterAxis("Vertical");
    lookX = CrossPlatformInput::RegisterAxis("Horizontal_R");
    lookY = CrossPlatformInput::RegisterAxis("Vertical_R");
  }
  // The cursor lock is static state and would otherwise carry over into the next test.
  void TearDown() override { engine::Input::SetCursorLockState(engine::CursorLockMode::None); }

  // Steps the engine first so that injected input is current, then runs the hub by hand. Swapping
  // the two would make the hub read the previous frame's input.
  void Frame() {
    rt.Step();
    hub->GameUpdate();
  }

  engine::Runtime rt;
  ThirdPersonInput* preset = nullptr;
  InputManager* hub = nullptr;
  std::shared_ptr<CrossPlatformInput::VirtualAxis> horizontal, vertical, lookX, lookY;
};

TEST_F(InputManagerTest, SlotsReadTheirDefaultsUntilThePresetWritesThem) {
  // The default is true, so a slot that was wrongly written as false would show up here.
  EXPECT_TRUE(hub->GetInput<bool>(InputType::Jump, true));
  EXPECT_EQ(hub->GetInput<Vector2>(InputType::Move, {5, 5}), Vector2(5, 5));
  for (int i = 0; i < InputSlotCount; ++i) EXPECT_EQ(static_cast<int>(hub->GetInput(InputType(i)).Type), i);

  Frame();
  EXPECT_FALSE(hub->GetInput<bool>(InputType::Jump, true)) << "written false, not left at the default";
  EXPECT_EQ(hub->GetInput<Vector2>(InputType::Move, {5, 5}), Vector2(0, 0));
  for (InputType never :
       {InputType::Pan, InputType::Zoom, InputType::Die, InputType::WaypointPos, InputType::InputLast})
    EXPECT_FALSE(hub->GetInput(never).Valid) << static_cast<int>(never);
  // A reader must ask for the type the preset wrote.
  EXPECT_FLOAT_EQ(hub->GetInput<float>(InputType::Jump, 3.f), 3.f);
}

TEST_F(InputManagerTest, ButtonsHoldForTheFramesTheyAreHeldAndJabFillsMeleeArm) {
  // The button name and the slot name differ: "Jab" is read back through MeleeArm.
  CrossPlatformInput::SetButtonDown("Jab");
  CrossPlatformInput::SetButtonDown("ShootRope");
  Frame();
  EXPECT_TRUE(hub->GetInput<bool>(InputType::MeleeArm, false));
  EXPECT_TRUE(hub->GetInput<bool>(InputType::ShootRope, false));
  Frame();
  EXPECT_TRUE(hub->GetInput<bool>(InputType::ShootRope, false)) << "held: still true the next frame";
  CrossPlatformInput::SetButtonUp("ShootRope");
  Frame();
  EXPECT_FALSE(hub->GetInput<bool>(InputType::ShootRope, true));
}

TEST_F(InputManagerTest, DisabledGroupIsClearedButNotWritten) {
  // Both buttons stay down for the whole test, so each change in the Fire slot comes from the
  // group switches alone.
  CrossPlatformInput::SetButtonDown("Fire");
  CrossPlatformInput::SetButtonDown("Aim");
  Frame();
  ASSERT_TRUE(hub->GetInput<bool>(InputType::Fire, false));
  hub->EnableInputGroup(InputGroup::Character, false);
  Frame();
  // Checks Valid and not the value: a disabled group leaves its slots unwritten, which is
  // different from writing false.
  EXPECT_FALSE(hub->GetInput(InputType::Fire).Valid);
  EXPECT_TRUE(hub->GetInput<bool>(InputType::Aim, false)) << "Aim is in the camera group";
  hub->EnableInputGroup(InputGroup::None, true);
  Frame();
  EXPECT_FALSE(hub->GetInput(InputType::Fire).Valid) << "None changes nothing";
  hub->EnableInputGroup(InputGroup::All, true);
  Frame();
  EXPECT_TRUE(hub->GetInput<bool>(InputType::Fire, false));
}

TEST_F(InputManagerTest, MoveIsSmoothedAndLookPadFillsRotate) {
  vertical->Update(1);
  lookX->Update(0.5f);
  Frame();
  // The first sample of 1 passes through the smoothing and comes out near 0.40. The look pad's 0.5
  // on the next line arrives unsmoothed.
  EXPECT_NEAR(hub->GetInput<Vector2>(InputType::Move, {}).y, 0.40f, 0.005f);
  EXPECT_EQ(hub->GetInput<Vector2>(InputType::Rotate, {}), Vector2(0.5f, 0));
}

TEST_F(InputManagerTest, PointerTurnsTheCameraOnlyUnderTheCursorLockWithTheLookPadAtRest) {
  engine::Input::InjectMouseDelta({20, 0});
  Frame();
  // The default of (9, 9) proves that the slot was written with zero and not skipped.
  EXPECT_EQ(hub->GetInput<Vector2>(InputType::Rotate, {9, 9}), Vector2(0, 0));

  engine::Input::SetCursorLockState(engine::CursorLockMode::Locked);
  engine::Input::InjectMouseDelta({20, 0});
  Frame();
  EXPECT_GT(hub->GetInput<Vector2>(InputType::Rotate, {}).x, 0);

  lookY->Update(-0.25f);
  engine::Input::InjectMouseDelta({20, 0});
  Frame();
  // The exact value shows that the look pad replaces the mouse movement; the two are not added
  // together.
  EXPECT_EQ(hub->GetInput<Vector2>(InputType::Rotate, {}), Vector2(0, -0.25f));
}

TEST_F(InputManagerTest, ChangingThePresetKindSwitchesAtTheNextUpdateBeforeItRuns) {
  // Presets are taken at the hub's creation, so they come first.
  auto* o = rt.world().CreateObject("Presets");
  o->AddComponent<ThirdPersonInput>();
  auto* marker = o->AddComponent<MarkerInput>();
  auto* h = o->AddComponent<InputManager>();
  h->GameUpdate();
  EXPECT_FALSE(h->GetInput(InputType::Zoom).Valid);
  // Assigning the field switches nothing yet; GameUpdate notices the change and swaps presets
  // before running one.
  h->InputPreset = InputPreset::Custom;
  h->GameUpdate();
  EXPECT_EQ(h->GetInputPresetCurrent(), marker);
  EXPECT_FLOAT_EQ(h->GetInput<float>(InputType::Zoom, 0), 7);
  EXPECT_FALSE(h->GetInput(InputType::Jump).Valid) << "the third-person preset no longer runs";

  // A preset that keeps the slots leaves last frame's values valid.
  marker->ResetInputArray = false;
  marker->marker = 8;
  // The marker preset writes nothing but Zoom, so this flag is set by hand. It survives the update
  // only if the slots are not cleared.
  h->GetInput(InputType::Jump).Valid = true;
  h->GameUpdate();
  EXPECT_TRUE(h->GetInput(InputType::Jump).Valid);

  // No preset of a kind: nothing changes.
  h->SetInputPreset(InputPreset::RTS);
  EXPECT_EQ(h->GetInputPresetCurrent(), marker);
  EXPECT_EQ(h->InputPreset, InputPreset::Custom);
}

TEST_F(InputManagerTest, InstanceMakesAHubUnderTheRigRootWhenNoneIsRegistered) {
  // Removing the fixture's hub leaves none registered, so Instance has to build one. The pointer
  // is cleared because its object is gone.
  rt.world().DestroyImmediate(hub->gameObject());
  hub = nullptr;
  InputManager& made = InputManager::Instance();
  EXPECT_EQ(made.gameObject()->name, "CameraInput");
  ASSERT_NE(made.transform()->parent(), nullptr);
  EXPECT_EQ(made.transform()->parent()->gameObject()->name, "GameCamera");
  EXPECT_EQ(&InputManager::Instance(), &made);
}

TEST_F(InputManagerTest, TheHubTemplateRunsTheThirdPersonPreset) {
  engine::SceneObject* made = engine::Instantiate(engine::Templates::Get("CameraInput"));
  auto* fromData = made->GetComponent<InputManager>();
  ASSERT_NE(fromData, nullptr);
  EXPECT_EQ(fromData->GetInputPresetCurrent(), made->GetComponent<ThirdPersonInput>());
  engine::CrossPlatformInput::SetButtonDown("Walk");
  // GameUpdate is called without an engine step, so the button must count as held as soon as it is
  // set down.
  fromData->GameUpdate();
  EXPECT_TRUE(fromData->GetInput<bool>(InputType::Walk, false));
}

}  // namespace
