/*
 * Tests the live tuning window by playing key and mouse input into a stepped rig, and its layout,
 * text parsing and slider clamping by direct calls. In the rig tests F7 flips a flag on the mode,
 * the mode hands it to the configuration, and a dragged slider writes into the configuration's
 * stored parameters. Input is injected first, then frames are run, and only then is the result
 * read back, so the order of these calls matters.
 */
#include <array>
#include <string>

#include "RigFixture.h"
#include "camera/Utils/GUIUtils.h"
#include "engine/app/Application.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"

namespace {

using namespace camera_test;
using namespace Game::Character::Config;
using engine::CrossPlatformInput;
using Game::Character::Utils::GUIUtils;

// One range first in each of two modes, so the window's first row is known.
class TuningConfig : public Config {
 public:
  const char* ClassName() const override { return "TuningConfig"; }

 protected:
  void BuildDefaults() override {
    // Both modes start with a Distance of 3, so a write that lands in the wrong mode shows up as a
    // changed "Aim" value.
    for (const char* name : {"Default", "Aim"}) {
      ParamSet& m = Mode(name);
      m.Put("Distance", std::make_unique<RangeParam>(3, 0, 10));
      m.Put("Offset", std::make_unique<Vector3Param>(Vector3(0, 1, 0)));
    }
  }
};

class TunedMode : public CameraMode {
 public:
  Game::Character::Modes::Type Type() const override { return Game::Character::Modes::Type::ThirdPerson; }
};

class LiveGuiTest : public RigFixture {
 protected:
  // The base SetUp has to run first because it creates root, and the manager is made after the
  // mode it receives as its home.
  void SetUp() override {
    RigFixture::SetUp();
    engine::SceneObject* o = rt.world().CreateObject("OnFoot", root->transform());
    config = o->AddComponent<TuningConfig>();
    mode = o->AddComponent<TunedMode>();
    manager = MakeManager(mode);
    Frames(1);
  }
  // Input is injected through static calls, outside the runtime member, so held keys and buttons
  // are let go here before the next test.
  void TearDown() override {
    engine::Input::ReleaseAll();
    RigFixture::TearDown();
  }
  // Press and release each get a frame of their own, so a second call is a new press and not a key
  // still held.
  void PressToggle() {
    // Through the desktop bindings of data/input, as the player presses it.
    engine::Input::InjectKey(engine::KeyCode::F7, true);
    Frames(1);
    engine::Input::InjectKey(engine::KeyCode::F7, false);
    Frames(1);
  }
  // The injected position counts from the bottom of the screen: on a screen 720 high, 89 from the
  // top becomes 631.
  void MouseAt(float x, float yFromTop) {
    engine::Input::InjectMouseMove({x, static_cast<float>(engine::app::Application::ScreenHeight()) - yFromTop});
  }

  TuningConfig* config = nullptr;
  TunedMode* mode = nullptr;
  CameraManager* manager = nullptr;
};

TEST_F(LiveGuiTest, ToggleButtonShowsTheWindowOfTheCurrentConfigurationAndHidesItAgain) {
  EXPECT_FALSE(config->liveGUI());
  PressToggle();
  EXPECT_TRUE(mode->EnableLiveGUI);
  EXPECT_TRUE(config->liveGUI()) << "the mode hands its flag on every frame";
  PressToggle();
  EXPECT_FALSE(config->liveGUI());
}

TEST_F(LiveGuiTest, DraggingTheFirstSliderChangesTheStoredValueAndTheCameraOnTheNextFrame) {
  PressToggle();
  const engine::gui::GuiRect w = config->LiveWindowRect(float(engine::app::Application::ScreenWidth()),
                                                        float(engine::app::Application::ScreenHeight()));
  // The first row sits under the title bar and the "Default" section; the far
  // right end of its slider is its maximum.
  const float rowY = w.y + 79, sliderEnd = w.x + w.width - 40;
  // On a 1280 x 720 screen the window starts at (870, 10) and is 400 wide, which puts the pointer
  // at x 1230, 89 from the top. It rests there for a frame before the button goes down.
  MouseAt(sliderEnd, rowY);
  Frames(1);
  engine::Input::InjectMouseButton(0, true);
  Frames(2);
  engine::Input::InjectMouseButton(0, false);
  Frames(1);
  const float stored = config->GetFloat("Default", "Distance");
  EXPECT_GT(stored, 9) << "the slider went to its top";
  EXPECT_LE(stored, 10);
  EXPECT_EQ(config->GetFloat("Aim", "Distance"), 3) << "the other mode keeps its value";
  // GetFloat with a mode name reads the stored value; without one it reads the blended value,
  // which gets one more frame to follow.
  Frames(1);
  EXPECT_EQ(config->GetFloat("Distance"), stored) << "the blend carries it to the camera";
}

TEST(LiveGuiWindow, IsShrunkToTheScreenAndKeepsItsDistanceFromTheRightEdge) {
  engine::Runtime rt;
  TuningConfig* c = rt.world().CreateObject("Config")->AddComponent<TuningConfig>();
  struct Case {
    float screenWidth, screenHeight;
    engine::gui::GuiRect rect;
  };
  // The full size is 400 x 800, set 10 in from the right: 1280 - 400 - 10 = 870, with the height
  // cut to 720. At 320 x 240 both sides are cut, and x becomes 320 - 320 - 10 = -10.
  for (const Case& k : {Case{1280, 720, {870, 10, 400, 720}}, Case{1920, 1080, {1510, 10, 400, 800}},
                        Case{320, 240, {-10, 10, 320, 240}}}) {
    const engine::gui::GuiRect r = c->LiveWindowRect(k.screenWidth, k.screenHeight);
    EXPECT_EQ(r.x, k.rect.x) << k.screenWidth;
    EXPECT_EQ(r.y, k.rect.y) << k.screenWidth;
    EXPECT_EQ(r.width, k.rect.width) << k.screenWidth;
    EXPECT_EQ(r.height, k.rect.height) << k.screenWidth;
  }
}

// The result is what the components hold after parsing over 1, 2, 3, and changed is the expected
// return value.
struct ParseCase {
  const char* name;
  std::array<std::string, 3> texts;
  Vector3 result;
  bool changed;
};

class VectorFields : public ::testing::TestWithParam<ParseCase> {};

TEST_P(VectorFields, ParseUpToTheFirstTextThatIsNotANumber) {
  const ParseCase& c = GetParam();
  float v[3] = {1, 2, 3};
  EXPECT_EQ(GUIUtils::ParseComponents<3>(c.texts, v), c.changed);
  EXPECT_EQ(Vector3(v[0], v[1], v[2]), c.result);
}

// Components before the bad text are kept and those after it are not read: "4", "abc", "6" gives
// 4, 2, 3. A number too large for a float, such as 1e60, also stops the parse. Texts equal to the
// old values parse fully but report no change.
INSTANTIATE_TEST_SUITE_P(Texts, VectorFields,
                         ::testing::Values(ParseCase{"AllNumbers", {"4", "-5.5", "6e1"}, Vector3(4, -5.5f, 60), true},
                                           ParseCase{"StopsAtTheSecond", {"4", "abc", "6"}, Vector3(4, 2, 3), true},
                                           ParseCase{
                                               "TrailingJunkIsNotANumber", {"7x", "8", "9"}, Vector3(1, 2, 3), false},
                                           ParseCase{"EmptyFirst", {"", "8", "9"}, Vector3(1, 2, 3), false},
                                           ParseCase{"OutOfRange", {"0.5", "1e60", "9"}, Vector3(0.5f, 2, 3), true},
                                           ParseCase{"SameValues", {"1", "2", "3"}, Vector3(1, 2, 3), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LiveGuiRows, SliderValueIsClampedIntoItsRangeEvenWhenNotMoved) {
  float high = 12, inside = 5;
  // The return value reports a changed value, so clamping 12 to 10 counts as an edit even without
  // any mouse input.
  EXPECT_TRUE(GUIUtils::SliderEdit("Distance", 0.0f, 10.0f, high));
  EXPECT_EQ(high, 10);
  EXPECT_FALSE(GUIUtils::SliderEdit("Distance", 0.0f, 10.0f, inside));
  EXPECT_EQ(inside, 5);
  int steps = -3;
  EXPECT_TRUE(GUIUtils::SliderEdit("Steps", 0, 4, steps));
  EXPECT_EQ(steps, 0);
}

}  // namespace
