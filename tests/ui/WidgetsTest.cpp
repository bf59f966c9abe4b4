// The on-screen sticks, pads and wheel on synthetic pointer events, on an
// unscaled canvas of 1280x720 so that local units are screen pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/reflect/Codec.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/testing/CaseName.h"
#include "ui/Controls.h"
#include "ui/GameCursor.h"
#include "ui/JoyPad.h"
#include "ui/Joystick.h"
#include "ui/LookControlsSwitcher.h"
#include "ui/TouchPad.h"
#include "ui/Wheel.h"

namespace {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::ui::PointerEventData;
using engine::ui::RectTransform;
using Game::GlobalComponent::Controls;

// Shared by axis values between -1 and 1 and by pixel distances. Near 700 a float has steps of
// about 6e-5, so a screen coordinate compared with it may be off by one rounding step and no more.
constexpr float Eps = 1e-4f;

// Builds widgets in a runtime of its own for each test. Most tests call the pointer handlers,
// Update and FixedUpdate themselves, so one call stands for one event or frame. They use rt.Step()
// where activation or injected input has to pass through the engine, and read the result through
// Controls, as a consumer of the axes would.
class WidgetsTest : public ::testing::Test {
 protected:
  WidgetsTest() {
    canvas = rt.world().CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<engine::ui::Canvas>();
  }

  // An inactive UI object (so fields can be set before its hooks run).
  SceneObject* Ui(const std::string& name, SceneObject* parent, Vector2 anchor, Vector2 position, Vector2 size,
                  bool image = true) {
    SceneObject* o = rt.world().CreateObject(name, parent->transform());
    // Off before the first component goes on, so whoever adds a widget must finish setting its
    // fields and then call Activate.
    o->SetActive(false);
    auto* r = o->AddComponent<RectTransform>();
    // With both anchors on one point, the position is an offset from that point and sizeDelta is
    // the plain size. Anchor (1, 0) with offset (-200, 200) lands on screen point (1080, 200),
    // which the switcher tests press.
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    if (image) o->AddComponent<engine::ui::Image>();
    return o;
  }
  // Runs one frame after switching the object on, so that the start-up work of its components is
  // done before a test sends the first event.
  void Activate(SceneObject* o) {
    o->SetActive(true);
    rt.Step();
  }
  // The world position can be compared with event positions directly because the canvas is
  // unscaled; the conversion drops z.
  Vector2 Screen(SceneObject* o) const { return Vector2(o->transform()->position()); }
  // Sets just the pointer id and the position. The default id 0 stands for a finger; the desktop
  // mouse would be -1.
  static PointerEventData At(Vector2 p, int id = 0) {
    PointerEventData d;
    d.pointerId = id;
    d.position = p;
    return d;
  }
  // Also used when one of the axes is not registered: the OnlyHorizontal case reads "Vertical"
  // this way and expects 0.
  static Vector2 Axes(const char* h = "Horizontal", const char* v = "Vertical") {
    return {Controls::GetAxis(h), Controls::GetAxis(v)};
  }

  // A stick whose ring rests at the screen point (300, 300).
  Joystick* MakeStick(bool isStatic, AxisOption axes) {
    SceneObject* o = Ui("Stick", canvas, {0, 0}, {300, 300}, {400, 400});
    SceneObject* base = Ui("Base", o, {0.5f, 0.5f}, {0, 0}, {200, 200});
    SceneObject* thumb = Ui("Thumb", o, {0.5f, 0.5f}, {0, 0}, {80, 80});
    // The children are switched on while their parent is still off, so the whole stick comes alive
    // in the one Activate below, after Thumb and Base are set.
    base->SetActive(true);
    thumb->SetActive(true);
    auto* s = o->AddComponent<Joystick>();
    s->Thumb = thumb;
    s->Base = base;
    s->StaticPosition = isStatic;
    s->axesToUse = axes;
    Activate(o);
    return s;
  }

  // An aiming pad whose ring and knob measure from the bottom-right corner.
  JoyPad* MakePad(ControlStyle style, float deadZone, const char* h = "Horizontal", const char* v = "Vertical") {
    JoyPad* p = AddPad(Ui("Pad", canvas, {1, 0}, {-200, 200}, {200, 200}), style, deadZone, h, v);
    Activate(p->gameObject());
    return p;
  }
  // Puts the pad on an object the caller already has and leaves it inactive, so that the switcher
  // tests can add more components or disable the pad before activation. MakePad is the same with
  // an object of its own, activated at once.
  JoyPad* AddPad(SceneObject* o, ControlStyle style, float deadZone, const char* h, const char* v) {
    SceneObject* corner = Ui("Corner", o, {1, 0}, {0, 0}, {0, 0}, false);
    // False keeps the anchor and offset instead of the place on screen, so the corner moves from
    // the pad's bottom-right to the canvas's, at (1280, 0). The ring and knob, 200 left and 200 up
    // of it, then rest at (1080, 200).
    corner->transform()->SetParent(canvas->transform(), false);
    SceneObject* base = Ui("Base", corner, {0.5f, 0.5f}, {-200, 200}, {200, 200});
    SceneObject* thumb = Ui("Thumb", corner, {0.5f, 0.5f}, {-200, 200}, {80, 80});
    // The corner now hangs under the canvas and not under the pad, so these three go live here,
    // ahead of the pad, and do not switch off with it.
    for (SceneObject* x : {corner, base, thumb}) x->SetActive(true);
    auto* p = o->AddComponent<JoyPad>();
    p->Thumb = thumb;
    p->Base = base;
    p->PadControlStyle = style;
    // A share of the range, not pixels: 0.2 with a range of 100 ignores the first 20 pixels.
    p->JoySensitivityLimit = deadZone;
    p->HorizontalAxisName = h;
    p->VerticalAxisName = v;
    return p;
  }

  // The pad covers x from 320 to 960 over the full height. The point (300, 300), where the stick
  // rests, lies just outside it, which the mouse test relies on. The axes end in _R so that they
  // do not clash with a stick on the default names.
  TouchPad* MakeLookPad() {
    SceneObject* o = Ui("Look", canvas, {0.5f, 0.5f}, {0, 0}, {640, 720});
    auto* p = o->AddComponent<TouchPad>();
    p->HorizontalAxisName = "Horizontal_R";
    p->VerticalAxisName = "Vertical_R";
    Activate(o);
    return p;
  }

  // A wheel of radius 100 centred on (300, 300).
  Wheel* MakeWheel(const char* axis = "Horizontal") {
    // The picture given to WheelImage is 200 across, hence the radius of 100 that TurnFinger uses
    // by default; the touch area around it is larger.
    SceneObject* o = Ui("Wheel", canvas, {0, 0}, {300, 300}, {300, 300});
    SceneObject* picture = Ui("Picture", o, {0.5f, 0.5f}, {0, 0}, {200, 200});
    picture->SetActive(true);
    auto* w = o->AddComponent<Wheel>();
    w->WheelImage = picture;
    w->horizontalAxisName = axis;
    Activate(o);
    return w;
  }

  // Objects and components made by the helpers belong to this runtime's world, so the raw pointers
  // held by the tests are never deleted and are valid no longer than the runtime.
  engine::Runtime rt;
  SceneObject* canvas = nullptr;
};

struct StickCase {
  const char* name;
  bool isStatic;
  AxisOption axes;
  Vector2 press, drag;  // screen points; the ring rests at (300, 300)
  // Axis values from -1 to 1: pixels from the ring's centre divided by the range of 100. The
  // static stick pressed at (350, 300) is 50 to the right, so it gives 0.5 at once; dragged to
  // (300, 240) it is 60 below, so -0.6.
  Vector2 pressValue, dragValue;
  // The knob is held on a circle while the axes are clamped one by one. A drag of (200, 200) gives
  // 1 on both axes, yet the knob stays 100 from the centre and not 141.
  float knob;  // the knob's distance from the ring's centre after the drag
};

class StickDrag : public WidgetsTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickDrag, GivesTheClampedDeflectionAndKeepsTheKnobOnTheRing) {
  const StickCase& c = GetParam();
  Joystick* stick = MakeStick(c.isStatic, c.axes);
  PointerEventData d = At(c.press);
  stick->OnPointerDown(d);
  EXPECT_NEAR(Axes().x, c.pressValue.x, Eps);
  EXPECT_NEAR(Axes().y, c.pressValue.y, Eps);
  // The same event object is moved on, so the drag keeps the pointer id of the press.
  d.position = c.drag;
  stick->OnDrag(d);
  EXPECT_NEAR(Axes().x, c.dragValue.x, Eps);
  EXPECT_NEAR(Axes().y, c.dragValue.y, Eps);
  // Measured between the two pictures and not from (300, 300), because a floating ring has moved
  // to the touch by now.
  const float knob = engine::math::Distance(Screen(stick->Thumb.Get()), Screen(stick->Base.Get()));
  EXPECT_NEAR(knob, c.knob, Eps) << "on the ring at most";
  stick->OnPointerUp(d);
  EXPECT_EQ(Axes(), Vector2(0, 0));
  EXPECT_NEAR(engine::math::Distance(Screen(stick->Thumb.Get()), Vector2(300, 300)), 0, Eps)
      << "released, the knob goes home";
}

// Floating sticks: the ring jumps to the touch and says 0 until the finger moves.
const StickCase kStickCases[] = {
    {"FloatingRingsAtTheTouchAndOutputsZero", false, AxisOption::Both, {500, 420}, {500, 420}, {0, 0}, {0, 0}, 0},
    {"TwiceTheRangeDiagonallyGivesOneOnBothAxes", false, AxisOption::Both, {500, 420}, {700, 620}, {0, 0}, {1, 1}, 100},
    {"HalfTheRangeDownGivesMinusHalf", false, AxisOption::Both, {500, 420}, {500, 370}, {0, 0}, {0, -0.5f}, 50},
    {"StaticReactsFromTheFirstTouch", true, AxisOption::Both, {350, 300}, {300, 240}, {0.5f, 0}, {0, -0.6f}, 60},
    {"OnlyHorizontalIgnoresTheVerticalOffset",
     false,
     AxisOption::OnlyHorizontal,
     {500, 420},
     {560, 500},
     {0, 0},
     {0.6f, 0},
     60},
};

// The case name becomes part of the test's name, so it must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StickDrag, ::testing::ValuesIn(kStickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsTest, TheRingFollowsAFloatingSticksTouchAndAnUnusedAxisIsNotRegistered) {
  Joystick* stick = MakeStick(false, AxisOption::OnlyHorizontal);
  EXPECT_TRUE(engine::CrossPlatformInput::AxisExists("Horizontal"));
  EXPECT_FALSE(engine::CrossPlatformInput::AxisExists("Vertical"));
  PointerEventData d = At({500, 420});
  stick->OnPointerDown(d);
  EXPECT_NEAR(engine::math::Distance(Screen(stick->Base.Get()), Vector2(500, 420)), 0, Eps);
  // Disabled in the middle of a press, with no pointer-up sent: the stick has to unregister its
  // axis and put the ring back by itself.
  stick->SetEnabled(false);
  EXPECT_FALSE(engine::CrossPlatformInput::AxisExists("Horizontal"));
  EXPECT_NEAR(engine::math::Distance(Screen(stick->Base.Get()), Vector2(300, 300)), 0, Eps)
      << "disabling puts the ring back";
}

// Subject and expected are offsets in pixels, while limit is the dead zone as a share of the
// range.
struct DeadZoneCase {
  float subject, limit, expected;
};

class DeadZone : public ::testing::TestWithParam<DeadZoneCase> {};

// The expected values follow from taking the dead zone off the offset and stretching the rest over
// the full range, with the sign kept. For 60 with limit 0.2 that is (60 - 20) / (100 - 20) * 100 =
// 50. An offset of exactly 20 still counts as inside, and 250 is cut to 100. A limit of 1 leaves
// no width to stretch over and gives 0, as does a negative limit.
TEST_P(DeadZone, IsCutThenStretchedBackToTheFullRange) {
  EXPECT_NEAR(JoyPad::ClampTwoSided(GetParam().subject, 100, GetParam().limit), GetParam().expected, Eps);
}

// Just the subject and the limit go into the test name, so this pair must differ from case to
// case.
INSTANTIATE_TEST_SUITE_P(Range100, DeadZone,
                         ::testing::Values(DeadZoneCase{20, 0.2f, 0}, DeadZoneCase{60, 0.2f, 50},
                                           DeadZoneCase{-60, 0.2f, -50}, DeadZoneCase{100, 0.2f, 100},
                                           DeadZoneCase{250, 0.2f, 100}, DeadZoneCase{60, 0, 60},
                                           DeadZoneCase{60, 1, 0}, DeadZoneCase{60, -0.1f, 0}),
                         [](const auto& info) {
                           return testing_support::CaseName(info.param.subject, "limit", info.param.limit);
                         });

TEST_F(WidgetsTest, SwipePadGivesTheMotionWhileMovingAndTheStickValueAtRest) {
  JoyPad* pad = MakePad(ControlStyle::Swipe, 0.2f);
  PointerEventData d = At({1000, 300});
  pad->OnPointerDown(d);
  d.position = {1060, 300};
  pad->OnDrag(d);
  // Update is called by hand so that each call is one frame. The first after a drag sees the
  // motion since the last frame; the second sees none and falls back to the stick value.
  pad->Update();
  EXPECT_NEAR(Axes().x, 1, Eps) << "moving: a unit vector along the motion";
  EXPECT_NEAR(Axes().y, 0, Eps);
  pad->Update();
  EXPECT_NEAR(Axes().x, 0.5f, Eps) << "at rest 60 from the ring past a 20 % dead zone: 0.5";
  EXPECT_NEAR(Axes().y, 0, Eps);
  d.position = {1020, 300};
  pad->OnDrag(d);
  pad->Update();
  // The first Update still reports the motion back from 1060 to 1020; this second one reads the
  // pad at rest.
  pad->Update();
  EXPECT_NEAR(Axes().x, 0, Eps) << "20 from the ring is inside the dead zone";
}

TEST_F(WidgetsTest, PadRingTrailsTheKnobByAtMostTheRange) {
  JoyPad* pad = MakePad(ControlStyle::Look, 0);
  PointerEventData d = At({900, 300});
  pad->OnPointerDown(d);
  // The knob goes 300 to the left and the ring may trail it by 100, so the ring ends at 600 + 100
  // = 700. The axis still reports the full 300 pixels, because Look measures the finger's motion
  // and not the knob's offset.
  d.position = {600, 300};
  pad->OnDrag(d);
  pad->Update();
  EXPECT_NEAR(engine::math::Distance(Screen(pad->Thumb.Get()), Screen(pad->Base.Get())), 100, Eps);
  EXPECT_NEAR(Screen(pad->Base.Get()).x, 700, Eps);
  EXPECT_NEAR(Axes().x, -300.f / 1280, Eps) << "Look: the motion as a share of the larger screen side";
}

TEST_F(WidgetsTest, LookPadTurnsOnlyWhileTheFingerMoves) {
  TouchPad* pad = MakeLookPad();
  PointerEventData d = At({640, 360});
  pad->OnPointerDown(d);
  // A motion of (64, -32). Both parts are divided by the larger screen side, 1280, so the axes
  // read 0.05 and -0.025; dividing the vertical part by 720 would make the two directions differ
  // in speed.
  d.position = {704, 328};
  pad->OnDrag(d);
  pad->Update();
  EXPECT_NEAR(Controls::GetAxis("Horizontal_R"), 64.f / 1280, Eps);
  EXPECT_NEAR(Controls::GetAxis("Vertical_R"), -32.f / 1280, Eps);
  pad->Update();
  EXPECT_EQ(Axes("Horizontal_R", "Vertical_R"), Vector2(0, 0)) << "a finger at rest turns nothing";
  pad->OnPointerUp(d);
  EXPECT_FALSE(pad->dragging);
}

// Moves a finger round the wheel's centre (300, 300) from `from` degrees by `by`
// degrees (counter-clockwise positive) in steps of 10.
void TurnFinger(Wheel* w, PointerEventData& d, float from, float by, float radius = 100) {
  // Meant for multiples of 10. Other angles are cut into fewer, wider steps, so 25 gives two of
  // 12.5, and anything below 10 sends no event at all.
  const int steps = static_cast<int>(std::fabs(by) / 10);
  // Starts at 1 because the finger is taken to be at `from` already, through the press or an
  // earlier call. The event is passed by reference and ends at `from` + `by`, ready for the next
  // call.
  for (int i = 1; i <= steps; ++i) {
    const float a = (from + by * i / steps) * engine::math::Deg2Rad;
    d.position = Vector2(300, 300) + radius * Vector2(std::cos(a), std::sin(a));
    w->OnDrag(d);
  }
}

TEST_F(WidgetsTest, WheelStopsAtItsLimitAndReturnsOnRelease) {
  Wheel* w = MakeWheel();
  PointerEventData d = At({400, 300});
  w->OnPointerDown(d);
  EXPECT_FLOAT_EQ(w->angle(), 0);
  // 72 drags of 10 degrees. Even if one step is lost at each of the four crossings of the
  // vertical, as the next test describes, 680 degrees remain, well past the stop at 540.
  TurnFinger(w, d, 0, 720);
  EXPECT_FLOAT_EQ(w->angle(), 540) << "two turns counter-clockwise stop at one and a half";
  EXPECT_FLOAT_EQ(Controls::GetAxis("Horizontal"), 1);
  w->OnPointerUp(d);
  w->FixedUpdate();
  // Each fixed step after the release takes off the share fixedDeltaTime of the remaining angle.
  // With a step of 0.02 s, 540 would go to 529.2 and then to about 518.6, so the return slows down
  // as it nears the middle.
  const float afterOne = 540 * (1 - engine::Time::fixedDeltaTime());
  EXPECT_NEAR(w->angle(), afterOne, 1e-2f) << "returns by a share of what is left";
  w->FixedUpdate();
  EXPECT_NEAR(w->angle(), afterOne * (1 - engine::Time::fixedDeltaTime()), 1e-2f);
  // The axis is the angle over the stop of 540 on the way back too, so it fades with the wheel and
  // does not drop to 0 on release.
  EXPECT_NEAR(Controls::GetAxis("Horizontal"), w->angle() / 540, Eps);
}

TEST_F(WidgetsTest, WheelStepAcrossTheVerticalAddsNothing) {
  Wheel* w = MakeWheel();
  PointerEventData d =
      At({300 + 100 * std::cos(80 * engine::math::Deg2Rad), 300 + 100 * std::sin(80 * engine::math::Deg2Rad)});
  w->OnPointerDown(d);
  // A turn of 10 is a single drag event, so each expected angle below judges one step: 80 to 90
  // counts, 90 to 100 does not, 100 to 110 counts again. The finger turns 30 in all and the wheel
  // 20.
  TurnFinger(w, d, 80, 10);
  EXPECT_NEAR(w->angle(), 10, 1e-3f);
  TurnFinger(w, d, 90, 10);
  EXPECT_NEAR(w->angle(), 10, 1e-3f) << "the arctangent's jump past 90 degrees is not a turn";
  TurnFinger(w, d, 100, 10);
  EXPECT_NEAR(w->angle(), 20, 1e-3f);
}

TEST_F(WidgetsTest, WheelPressedOnItsCentreOrDraggedThroughItStaysANumber) {
  Wheel* w = MakeWheel();
  PointerEventData d = At({300, 300});
  // On the centre the offset is (0, 0) and has no direction, so a plain quotient would be 0 / 0. A
  // NaN that once got into the summed angle would stay in every later sum.
  w->OnPointerDown(d);
  w->OnDrag(d);
  EXPECT_FALSE(std::isnan(w->angle()));
  EXPECT_FALSE(std::isnan(Controls::GetAxis("Horizontal")));
  w->OnPointerUp(d);
  d.position = {400, 300};
  w->OnPointerDown(d);
  // Moves along the horizontal through the centre, with the sample at 300 exactly on it. No turn
  // is made, so the angle stays 0 and the 30 degrees steered afterwards stand alone.
  for (float x : {350.f, 300.f, 250.f, 200.f}) {
    d.position = {x, 300};
    w->OnDrag(d);
  }
  w->FixedUpdate();
  EXPECT_FALSE(std::isnan(w->angle()));
  EXPECT_FALSE(std::isnan(Controls::GetAxis("Horizontal")));
  // Starts from 180 degrees because the drag above left the finger at (200, 300), left of the
  // centre.
  TurnFinger(w, d, 180, 30);
  EXPECT_NEAR(w->angle(), 30, 1e-3f) << "steering goes on after the centre";
}

TEST_F(WidgetsTest, SwitcherSwapsTheLookPadForTheAimingPadAndPressesAimAndFire) {
  TouchPad* look = MakeLookPad();
  SceneObject* fire = Ui("Fire", canvas, {1, 0}, {-200, 200}, {150, 150});
  auto* handler = fire->AddComponent<engine::ButtonHandler>();
  JoyPad* aim = AddPad(fire, ControlStyle::Look, 0, "Horizontal_R", "Vertical_R");
  // Both pads use the same two axis names, so the aiming pad must be off before activation or the
  // two would hold them at the same time.
  aim->SetEnabled(false);
  auto* switcher = fire->AddComponent<LookControlsSwitcher>();
  Activate(fire);
  EXPECT_EQ(switcher->TouchPad.Get(), look) << "found beside the button";
  EXPECT_EQ(switcher->ButtonHandler.Get(), handler);

  PointerEventData d = At({1080, 200});
  // The press goes to the switcher alone; that the aiming pad is held afterwards shows that the
  // switcher passed the event on.
  switcher->OnPointerDown(d);
  EXPECT_FALSE(look->enabled());
  EXPECT_TRUE(aim->isActiveAndEnabled());
  EXPECT_TRUE(aim->held()) << "the press is handed on";
  EXPECT_TRUE(Controls::GetButton("Aim"));
  EXPECT_TRUE(Controls::GetButton("Fire"));
  // From here the drag goes straight to the aiming pad, 60 pixels from the press at 1080.
  d.position = {1140, 200};
  aim->OnDrag(d);
  aim->Update();
  EXPECT_NEAR(Controls::GetAxis("Horizontal_R"), 60.f / 1280, Eps) << "the aiming pad owns the look axes";

  switcher->OnPointerUp(d);
  EXPECT_TRUE(look->isActiveAndEnabled());
  EXPECT_FALSE(aim->enabled());
  EXPECT_FALSE(Controls::GetButton("Aim"));
  EXPECT_FALSE(Controls::GetButton("Fire"));
  // A new press is needed, since the look pad was disabled in between. Reading the shared axis
  // name again shows that the handover back left it registered.
  PointerEventData l = At({640, 360});
  look->OnPointerDown(l);
  l.position = {672, 360};
  look->OnDrag(l);
  look->Update();
  EXPECT_NEAR(Controls::GetAxis("Horizontal_R"), 32.f / 1280, Eps) << "and the look pad has them back";
}

TEST_F(WidgetsTest, SwitcherLetsGoOfAimAndFireOnFocusLoss) {
  TouchPad* look = MakeLookPad();
  SceneObject* fire = Ui("Fire", canvas, {1, 0}, {-200, 200}, {150, 150});
  fire->AddComponent<engine::ButtonHandler>();
  JoyPad* aim = AddPad(fire, ControlStyle::Look, 0, "Horizontal_R", "Vertical_R");
  aim->SetEnabled(false);
  auto* switcher = fire->AddComponent<LookControlsSwitcher>();
  Activate(fire);
  PointerEventData d = At({1080, 200});
  switcher->OnPointerDown(d);
  // An assertion that stops the test: unless the button is down now, finding it up after the focus
  // loss would prove nothing.
  ASSERT_TRUE(Controls::GetButton("Fire"));
  // No pointer-up is sent. The loss of focus is picked up in the next step and must have the same
  // effect as a release.
  engine::Input::InjectFocus(false);
  rt.Step();
  EXPECT_FALSE(Controls::GetButton("Aim"));
  EXPECT_FALSE(Controls::GetButton("Fire")) << "the hero would keep firing";
  EXPECT_FALSE(aim->enabled());
  EXPECT_TRUE(look->isActiveAndEnabled());
}

TEST_F(WidgetsTest, SwitcherWithoutItsPadsLogsAndTurnsItselfOff) {
  SceneObject* fire = Ui("Fire", canvas, {1, 0}, {-200, 200}, {150, 150});
  auto* switcher = fire->AddComponent<LookControlsSwitcher>();
  // Neither a pad nor a ButtonHandler was added. The missing parts are noticed during activation,
  // before any press.
  Activate(fire);
  EXPECT_FALSE(switcher->enabled());
}

TEST_F(WidgetsTest, FocusLossReleasesEveryWidget) {
  Joystick* stick = MakeStick(false, AxisOption::Both);
  // Each widget gets axis names of its own so that the readings can be told apart.
  JoyPad* pad = MakePad(ControlStyle::Relative, 0, "PadX", "PadY");
  TouchPad* look = MakeLookPad();
  // Relative keeps giving a value while the finger rests, so the axis would not fall to 0 by
  // itself and the zero below has to come from the focus loss.
  look->ControlType = ControlStyle::Relative;
  Wheel* w = MakeWheel("Steer");

  PointerEventData d = At({500, 420});
  stick->OnPointerDown(d);
  d.position = {560, 420};
  stick->OnDrag(d);
  PointerEventData p = At({1000, 300});
  pad->OnPointerDown(p);
  p.position = {1050, 300};
  pad->OnDrag(p);
  PointerEventData l = At({640, 360});
  look->OnPointerDown(l);
  l.position = {700, 360};
  look->OnDrag(l);
  PointerEventData s = At({400, 300}, 3);
  w->OnPointerDown(s);
  TurnFinger(w, s, 0, 60);
  // The pads work out their output in Update, so one frame must pass between the drags and the
  // readings.
  rt.Step();
  // These checks make sure that each widget is really in use before the focus goes.
  ASSERT_GT(Controls::GetAxis("Horizontal"), 0);
  ASSERT_GT(Controls::GetAxis("PadX"), 0);
  ASSERT_GT(Controls::GetAxis("Horizontal_R"), 0);
  ASSERT_TRUE(w->steering());
  const float held = w->angle();

  engine::Input::InjectFocus(false);
  rt.Step();
  EXPECT_EQ(Controls::GetAxis("Horizontal"), 0) << "stick";
  EXPECT_EQ(Controls::GetAxis("PadX"), 0) << "aiming pad";
  EXPECT_FALSE(pad->held());
  EXPECT_EQ(Controls::GetAxis("Horizontal_R"), 0) << "a Relative look pad keeps turning otherwise";
  EXPECT_FALSE(look->dragging);
  EXPECT_FALSE(w->steering()) << "the car keeps steering otherwise";
  // The wheel is let go and not reset: its angle shrinks over the fixed steps, so a few frames
  // pass before it is compared.
  rt.StepFrames(5);
  EXPECT_LT(w->angle(), held) << "the wheel returns";
}

// The desktop mouse through the event system: pointer -1.
TEST_F(WidgetsTest, AFreeMouseDrivesTheWidgetsAsAFingerAndALockedOneDrivesNone) {
  MakeStick(false, AxisOption::Both);
  TouchPad* look = MakeLookPad();
  engine::Input::InjectMouseMove({300, 300});
  engine::Input::InjectMouseButton(0, true);
  // The press gets a frame of its own at the ring's resting point, so that the move to 350 counts
  // as a drag of 50 out of 100. The drag stays with the stick although 350 lies within the look
  // pad.
  rt.Step();
  engine::Input::InjectMouseMove({350, 300});
  rt.Step();
  EXPECT_NEAR(Controls::GetAxis("Horizontal"), 0.5f, Eps);
  engine::Input::InjectMouseButton(0, false);
  rt.Step();
  EXPECT_EQ(Controls::GetAxis("Horizontal"), 0);

  // A pad held by the mouse is held though its pointer id reads -1, and keys still move.
  engine::Input::InjectMouseMove({640, 360});
  engine::Input::InjectMouseButton(0, true);
  engine::Input::InjectKey(engine::KeyCode::W, true);
  rt.Step();
  EXPECT_TRUE(look->held());
  engine::Input::InjectMouseMove({704, 360});
  rt.Step();
  EXPECT_NEAR(Controls::GetAxis("Horizontal_R"), 64.f / 1280, Eps);
  EXPECT_FLOAT_EQ(Controls::GetAxis("Vertical"), 1) << "W feeds the stick's axis while the mouse holds the pad";
  engine::Input::InjectMouseButton(0, false);
  engine::Input::InjectKey(engine::KeyCode::W, false);
  rt.Step();

  // The same press and move as at the start of this test, so the lock alone accounts for the
  // different result.
  engine::Input::SetCursorLockState(engine::CursorLockMode::Locked);
  engine::Input::InjectMouseMove({300, 300});
  engine::Input::InjectMouseButton(0, true);
  rt.Step();
  engine::Input::InjectMouseMove({350, 300});
  rt.Step();
  EXPECT_EQ(Controls::GetAxis("Horizontal"), 0) << "a locked cursor turns the camera only";
  EXPECT_FALSE(look->held());
  engine::Input::InjectMouseButton(0, false);
  // The cursor mode is set through a static call and not through rt, so the test puts it back
  // itself.
  engine::Input::SetCursorLockState(engine::CursorLockMode::None);
}

struct BadField {
  const char* name;
  const char* component;
  const char* field;
  double value;
};

// Needs no canvas or widgets, as the data is refused before an object is made; hence a plain
// parameterised test with a local runtime.
class WidgetData : public ::testing::TestWithParam<BadField> {};

TEST_P(WidgetData, ARangeOrStopOfZeroOrLessIsRefusedAtLoad) {
  engine::Runtime rt;
  const BadField& c = GetParam();
  engine::Json node = {{"name", "Widget"},
                       {"components", engine::Json::array({{{"type", c.component}, {c.field, c.value}}})}};
  try {
    // Registering alone must throw; the template is never instantiated. If it returns, FAIL ends
    // the test.
    engine::Templates::Register("BadWidget", node);
    FAIL() << "accepted";
  } catch (const engine::reflect::DataError& e) {
    const std::string what = e.what();
    // The message has to name the field and the rule, so that whoever wrote the data can find the
    // wrong value.
    EXPECT_NE(what.find(c.field), std::string::npos) << what;
    EXPECT_NE(what.find("above 0"), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, WidgetData,
                         ::testing::Values(BadField{"StickRangeZero", "Joystick", "MovementRange", 0},
                                           BadField{"PadRangeNegative", "JoyPad", "MovementRange", -5},
                                           BadField{"WheelStopZero", "Wheel", "MaxMinRotationAngle", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
