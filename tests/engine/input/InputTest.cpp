/*
 * Follows input from injected raw events to what game code reads. Injected keys, mouse, touches
 * and focus changes wait until rt.Step() starts a frame, so the tests inject, step and then check.
 * On top of that lies a virtual layer of named axes and buttons, which change at once when code
 * sets them directly, while desktop bindings and replay events feed them during a step. The last
 * part checks that faulty bindings are refused with an error naming the file and the entry.
 */
#include <gtest/gtest.h>

#include "engine/input/ButtonHandler.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/input/DesktopBindings.h"
#include "engine/input/Input.h"
#include "engine/input/InputService.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "tests/testing/Testing.h"

using engine::CrossPlatformInput;
using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;

namespace {

class InputTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each one starts with its own Runtime.
  engine::Runtime rt;
};

TEST_F(InputTest, KeysGoDownHoldAndUpOnFrameBoundaries) {
  Input::InjectKey(KeyCode::W, true);
  EXPECT_FALSE(Input::GetKey(KeyCode::W)) << "injected input waits for the next frame";
  rt.Step();
  // The down edge lasts one frame while the held state goes on: the first step gives down and
  // held, the second held alone, and the step after the release gives up and no longer held.
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  rt.Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  Input::InjectKey(KeyCode::W, false);
  rt.Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_FALSE(Input::GetKey(KeyCode::W));

  // A tap inside one frame is still seen going down and up.
  EXPECT_TRUE(Input::InjectKey("escape", true));
  // Key names are matched without regard to case, so this releases the key pressed as "escape". A
  // name that matches no key returns false.
  EXPECT_TRUE(Input::InjectKey("Escape", false));
  EXPECT_FALSE(Input::InjectKey("NoSuchKey", true));
  rt.Step();
  // Escape is the key pressed here, and it also answers as the back key. Both edges show in the
  // same frame although the key already reads as not held.
  EXPECT_TRUE(Input::GetBackKeyDown());
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(InputTest, TouchLivesThroughItsPhasesAndIsGoneAfterEnding) {
  Input::InjectTouch(3, TouchPhase::Began, {100, 200});
  rt.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  // The argument of GetTouch is a place in the current list, not a finger id: finger 3 sits at
  // index 0.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Input::InjectTouch(3, TouchPhase::Moved, {110, 190});
  Input::InjectTouch(3, TouchPhase::Moved, {130, 180});
  rt.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta runs from the last frame's position to the newest one: (100, 200) to (130, 180) is
  // (30, -20), and the stop at (110, 190) is not seen. rawPosition stays where the touch began.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, engine::Vector2(30, -20)) << "moves within a frame add up";
  EXPECT_EQ(Input::GetTouch(0).rawPosition, engine::Vector2(100, 200));
  rt.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, engine::Vector2(0, 0));
  Input::InjectTouch(3, TouchPhase::Ended, {130, 180});
  rt.Step();
  // An ended touch stays in the list for one more frame so that readers can see its Ended phase.
  // The next step drops it, after which index 0 is out of range and throws.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  rt.Step();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputTest, QuickSecondTapCountsAsDoubleTap) {
  Input::InjectTouch(0, TouchPhase::Began, {50, 50});
  Input::InjectTouch(0, TouchPhase::Ended, {50, 50});
  rt.Step();
  // The second tap begins a frame later and (5, 2) away from the first, so a double tap does not
  // need the very same spot.
  Input::InjectTouch(0, TouchPhase::Began, {55, 52});
  rt.Step();
  EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
}

TEST_F(InputTest, MouseStandsInForFingerZeroUnlessARealTouchIsDown) {
  Input::InjectMouseMove({10, 20});
  Input::InjectMouseButton(0, true);
  rt.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Input::InjectMouseMove({15, 20});
  rt.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, engine::Vector2(5, 0));
  Input::InjectTouch(7, TouchPhase::Began, {300, 300});
  rt.Step();
  // The mouse button is still down, yet the count stays at 1: a real touch replaces the mouse's
  // finger and is not added to it.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);

  Input::SetMouseStandsInForFinger(false);
  Input::InjectTouch(7, TouchPhase::Ended, {300, 300});
  rt.StepFrames(2);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButton(0));
}

// Records each call, so a test can check both the values and how many calls came.
struct FocusWatcher : engine::Behaviour {
  std::vector<bool> focus, pause;
  void OnApplicationFocus(bool f) { focus.push_back(f); }
  void OnApplicationPause(bool p) { pause.push_back(p); }
};
// Registers the two hooks under their names, by which reflection finds them.
ENGINE_REFLECT(FocusWatcher, engine::Behaviour) {
  t.Method("OnApplicationFocus", &FocusWatcher::OnApplicationFocus);
  t.Method("OnApplicationPause", &FocusWatcher::OnApplicationPause);
}

TEST_F(InputTest, LosingFocusReleasesHeldKeysAndTellsComponents) {
  auto* w = rt.world().CreateObject("Watcher")->AddComponent<FocusWatcher>();
  std::vector<bool> heard;
  const int id = Input::AddFocusListener([&](bool f) { heard.push_back(f); });
  Input::InjectKey(KeyCode::Space, true);
  rt.Step();
  Input::InjectFocus(false);
  Input::InjectFocus(false);  // no change, no second call
  Input::InjectPause(true);
  rt.Step();
  // No key-up was injected: the focus loss alone releases Space, and the release shows as an
  // ordinary key-up in that frame.
  EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "its key-up would go to another window";
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::hasFocus());
  EXPECT_TRUE(Input::isPaused());
  // A list of exactly one `false`, so the repeated InjectFocus(false) is proved to have caused no
  // second call, neither to the listener nor to the component.
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_EQ(w->focus, std::vector<bool>{false});
  EXPECT_EQ(w->pause, std::vector<bool>{true});
  // The listener holds a reference to the local `heard` and must not outlive it.
  Input::RemoveListener(id);
}

TEST_F(InputTest, CursorChangesReachTheBackend) {
  std::vector<std::pair<engine::CursorLockMode, bool>> applied;
  Input::Driver::SetCursorBackend([&](engine::CursorLockMode m, bool v) { applied.emplace_back(m, v); });
  Input::SetCursorLockState(engine::CursorLockMode::Locked);
  EXPECT_FALSE(Input::cursorVisible()) << "a locked cursor is hidden";
  Input::SetCursorLockState(engine::CursorLockMode::Confined);
  EXPECT_TRUE(Input::cursorVisible());
  ASSERT_GE(applied.size(), 3u);
  // Counted from the end of the list, so calls made before the two changes do not matter: Locked
  // came with the cursor hidden, then Confined with it visible.
  EXPECT_EQ(applied.back(), std::make_pair(engine::CursorLockMode::Confined, true));
  EXPECT_EQ(applied[applied.size() - 2], std::make_pair(engine::CursorLockMode::Locked, false));
  // The backend writes to the local `applied`, so it is taken out before that goes away.
  Input::Driver::SetCursorBackend(nullptr);
}

// The virtual layer.

TEST_F(InputTest, TakenAxisNameIsRefusedAndUnregisteringGoesByName) {
  testing_support::LogCapture log;
  auto first = CrossPlatformInput::RegisterAxis("Horizontal");
  ASSERT_TRUE(first);
  // Building an axis does not register it. This one shares the taken name, is refused with a
  // logged error, and its later updates reach no reader.
  auto second = std::make_shared<CrossPlatformInput::VirtualAxis>("Horizontal");
  EXPECT_FALSE(CrossPlatformInput::RegisterVirtualAxis(second));
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Horizontal"));
  first->Update(0.5f);
  second->Update(-1);  // nobody reads it
  EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Horizontal"), 0.5f);
  // The raw value gives the direction alone: 0.5 reads as 1.
  EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxisRaw("Horizontal"), 1.f);
  // The second widget going away removes the first one's registration.
  CrossPlatformInput::UnRegisterVirtualAxis(second->name());
  // Registrations are kept by name and not by object, so a refused widget that unregisters on its
  // way out takes the working one with it. From then on the axis reads 0, and SetAxis returns
  // false.
  EXPECT_FALSE(CrossPlatformInput::AxisExists("Horizontal"));
  EXPECT_EQ(CrossPlatformInput::GetAxis("Horizontal"), 0.f);
  EXPECT_FALSE(CrossPlatformInput::SetAxis("Horizontal", 1));
  EXPECT_EQ(CrossPlatformInput::GetAxis("NeverRegistered"), 0.f);
}

TEST_F(InputTest, VirtualButtonsReportTheFrameTheyChanged) {
  EXPECT_FALSE(CrossPlatformInput::GetButton("Jump"));
  EXPECT_TRUE(CrossPlatformInput::ButtonExists("Jump")) << "asking creates it, unpressed";
  rt.Step();
  // Setting a virtual button takes effect at once, with no step between, unlike injected keys. The
  // step then ends the down edge while the button stays held.
  CrossPlatformInput::SetButtonDown("Jump");
  EXPECT_TRUE(CrossPlatformInput::GetButtonDown("Jump"));
  EXPECT_TRUE(CrossPlatformInput::GetButton("Jump"));
  rt.Step();
  EXPECT_FALSE(CrossPlatformInput::GetButtonDown("Jump"));
  CrossPlatformInput::SetButtonDown("Jump");  // already held: not a new press
  EXPECT_FALSE(CrossPlatformInput::GetButtonDown("Jump"));
  CrossPlatformInput::SetButtonUp("Jump");
  EXPECT_TRUE(CrossPlatformInput::GetButtonUp("Jump"));
  EXPECT_FALSE(CrossPlatformInput::GetButton("Jump"));
  rt.Step();
  EXPECT_FALSE(CrossPlatformInput::GetButtonUp("Jump"));
}

TEST_F(InputTest, ButtonHandlerPressesByNameFromData) {
  auto* h = rt.world().CreateObject("Buttons")->AddComponent<engine::ButtonHandler>();
  rt.Step();
  // Calls the method by its name with a text argument, as data would. Invoke must return true, or
  // the press would never have been made and the checks below would mislead.
  ASSERT_TRUE(engine::reflect::Registry::Invoke(h, "SetDownState", std::string("Fire")));
  EXPECT_TRUE(CrossPlatformInput::GetButtonDown("Fire"));
  ASSERT_TRUE(engine::reflect::Registry::Invoke(h, "SetUpState", std::string("Fire")));
  EXPECT_FALSE(CrossPlatformInput::GetButton("Fire"));
}

TEST_F(InputTest, ReplayButtonAndAxisEventsLandInTheNextFrame) {
  auto axis = CrossPlatformInput::RegisterAxis("Vertical");
  rt.Step();
  // Replay events are queued like injected input, so the button still reads as up before the step.
  // The kind decides which arguments count: the flag for a button, 0.25 as the axis value, and
  // finger 2 with its phase and position for a touch.
  engine::input::ApplyReplayEvent("button", "Jump", 0, "", true, 0, 0, 0);
  engine::input::ApplyReplayEvent("axis", "Vertical", 0, "", false, 0.25f, 0, 0);
  engine::input::ApplyReplayEvent("touch", "", 2, "began", false, 0, 40, 60);
  EXPECT_FALSE(CrossPlatformInput::GetButton("Jump"));
  rt.Step();
  EXPECT_TRUE(CrossPlatformInput::GetButtonDown("Jump"));
  EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Vertical"), 0.25f);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, engine::Vector2(40, 60));
}

// Desktop bindings.

engine::DesktopBindings Bindings(const char* text) {
  // The second argument is the name that errors give as their source. The refusal tests look for
  // it.
  return engine::DesktopBindings::FromJson(engine::Json::parse(text), "bindings.json");
}

TEST_F(InputTest, KeysFeedRegisteredAxesWithoutClobberingTheirOwner) {
  auto* service = rt.GetService<engine::InputService>();
  ASSERT_NE(service, nullptr);
  // Neither axis asks to be registered, so the bindings write only to those a control has
  // registered: Vertical will be, Horizontal never is.
  service->SetBindings(Bindings(R"({ "axes": [
      { "name": "Vertical", "positive": ["W"], "negative": ["S"] },
      { "name": "Horizontal", "positive": ["D"], "negative": ["A"] } ] })"));
  auto stick = CrossPlatformInput::RegisterAxis("Vertical");
  stick->Update(0.3f);  // an on-screen stick holds this
  rt.Step();
  EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Vertical"), 0.3f) << "idle keys leave the stick's value";
  Input::InjectKey(KeyCode::S, true);
  Input::InjectKey(KeyCode::A, true);
  rt.Step();
  // A pressed key overrides the stick's 0.3. With both keys down the axis is 1 - 1 = 0, and
  // letting go returns it to 0 and not to 0.3. After that the keys are idle, and the stick's next
  // value, 0.7, stands.
  EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Vertical"), -1.f);
  EXPECT_EQ(CrossPlatformInput::GetAxis("Horizontal"), 0.f) << "no control registered it: a hidden panel reads 0";
  Input::InjectKey(KeyCode::W, true);
  rt.Step();
  EXPECT_EQ(CrossPlatformInput::GetAxis("Vertical"), 0.f) << "opposite keys cancel";
  Input::InjectKey(KeyCode::W, false);
  Input::InjectKey(KeyCode::S, false);
  rt.Step();
  EXPECT_EQ(CrossPlatformInput::GetAxis("Vertical"), 0.f) << "released keys return the axis to 0";
  stick->Update(0.7f);
  rt.Step();
  EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Vertical"), 0.7f);
}

TEST_F(InputTest, SmoothedKeyAxisMovesAtItsSpeed) {
  rt.GetService<engine::InputService>()->SetBindings(
      Bindings(R"({ "axes": [ { "name": "Lean", "positive": ["X"], "negative": ["Z"], "speed": 3 } ] })"));
  auto lean = CrossPlatformInput::RegisterAxis("Lean");
  Input::InjectKey(KeyCode::X, true);
  rt.Step(0.1f);
  // The speed is in units per second: 3 * 0.1 s = 0.3 after one step. The nine steps together
  // would give 2.7, so the value has to stop at 1.
  EXPECT_NEAR(CrossPlatformInput::GetAxis("Lean"), 0.3f, 1e-5);
  for (int i = 0; i < 8; ++i) rt.Step(0.1f);
  EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Lean"), 1.f) << "and stops at the end";
}

TEST_F(InputTest, MouseLookAxesAreOwnedByTheBindingsAndButtonsFollowKeysAndMouse) {
  auto* service = rt.GetService<engine::InputService>();
  service->SetBindings(Bindings(R"({
      "axes": [ { "name": "Mouse X", "mouse": "x", "sensitivity": 0.5, "register": true } ],
      "buttons": [ { "name": "Aim", "keys": ["R"], "mouseButtons": [1] } ] })"));
  // "register": true makes the bindings create the axis themselves, so it exists without any
  // control on screen.
  EXPECT_TRUE(CrossPlatformInput::AxisExists("Mouse X"));
  Input::InjectMouseDelta({8, 2});
  Input::InjectKey(KeyCode::R, true);
  rt.Step();
  // 8 * 0.5 = 4: a mouse axis is the frame's movement times the sensitivity, and it is not limited
  // to 1 as the key axis is. The y movement of 2 plays no part, since the binding reads x.
  EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Mouse X"), 4.f);
  EXPECT_TRUE(CrossPlatformInput::GetButtonDown("Aim"));
  // The mouse button goes down in the same frame in which R goes up. A bound button is held while
  // one of its sources is, so passing from one to the other gives no up edge. That comes once the
  // last source is released.
  Input::InjectMouseButton(1, true);
  Input::InjectKey(KeyCode::R, false);
  rt.Step();
  EXPECT_EQ(CrossPlatformInput::GetAxis("Mouse X"), 0.f) << "no movement this frame";
  EXPECT_TRUE(CrossPlatformInput::GetButton("Aim")) << "the mouse button still holds it";
  EXPECT_FALSE(CrossPlatformInput::GetButtonUp("Aim"));
  Input::InjectMouseButton(1, false);
  rt.Step();
  EXPECT_TRUE(CrossPlatformInput::GetButtonUp("Aim"));
  service->SetBindings({});
  EXPECT_FALSE(CrossPlatformInput::AxisExists("Mouse X")) << "replaced bindings give their axes up";
}

TEST_F(InputTest, ShippedBindingsLoadAndDriveTheMoveAxes) {
  auto* service = rt.GetService<engine::InputService>();
  // The test sets no bindings of its own, so these are the ones the Runtime loaded. An empty list
  // means the data file was not found or read.
  ASSERT_FALSE(service->bindings().axes().empty()) << "data/input/bindings.json was not loaded";
  auto vertical = CrossPlatformInput::RegisterAxis("Vertical");
  Input::InjectKey("W", true);
  Input::InjectKey("Space", true);
  rt.Step();
  EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Vertical"), 1.f);
  EXPECT_TRUE(CrossPlatformInput::GetButtonDown("Jump"));
}

// `json` is a faulty bindings text, and `message` a part of the error it must cause.
struct BadBindings {
  const char* json;
  const char* message;
};
class BadBindingsTest : public ::testing::TestWithParam<BadBindings> {};

TEST_P(BadBindingsTest, IsRefusedWithTheFileAndEntry) {
  try {
    // The result is dropped because the call is expected to throw. Reaching the next line means
    // that the text was accepted.
    Bindings(GetParam().json);
    FAIL() << "accepted " << GetParam().json;
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("bindings.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// Errors point to an entry by its list and index, and add its name when it has one, as in axes[0]
// "H". A misspelt key is refused even if the entry would work without it, so a typing error cannot
// be passed over in silence. GoogleTest allows just letters, digits and underscores in a case's
// name, so the cases are named by number.
INSTANTIATE_TEST_SUITE_P(
    Data, BadBindingsTest,
    ::testing::Values(BadBindings{R"({ "axes": [ { "name": "H", "positive": ["Wat"] } ] })", "unknown key \"Wat\""},
                      BadBindings{R"({ "axes": [ { "positive": ["W"] } ] })", "axes[0]: needs a \"name\""},
                      BadBindings{R"({ "axes": [ { "name": "H" } ] })", "needs \"positive\""},
                      BadBindings{R"({ "axes": [ { "name": "H", "mouse": "x", "positive": ["W"] } ] })", "not both"},
                      BadBindings{R"({ "axes": [ { "name": "H", "mouse": "z" } ] })", "\"mouse\" must be"},
                      BadBindings{R"({ "buttons": [ { "name": "B", "mouseButtons": [5] } ] })", "buttons[0]"},
                      BadBindings{R"({ "buttons": [ { "name": "B" } ] })", "needs \"keys\""},
                      BadBindings{R"([1, 2])", "expected an object"},
                      BadBindings{R"({ "axis": [] })", "top level: unknown key \"axis\""},
                      BadBindings{R"({ "axes": [ { "name": "H", "positive": ["W"], "sensitivty": 2 } ] })",
                                  "axes[0] \"H\": unknown key \"sensitivty\""},
                      BadBindings{R"({ "buttons": [ { "name": "B", "key": ["W"], "keys": ["W"] } ] })",
                                  "buttons[0] \"B\": unknown key \"key\""}),
    [](const ::testing::TestParamInfo<BadBindings>& i) { return "Case" + std::to_string(i.index); });

TEST(InputBindingsFile, MissingOrBrokenFileIsAClearError) {
  // A path that cannot be opened throws and does not give empty bindings.
  EXPECT_THROW(engine::DesktopBindings::Load("/nonexistent/bindings.json"), std::runtime_error);
}

}  // namespace
