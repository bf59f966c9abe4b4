// Traffic lights walk red, yellow, green and back on the game clock, so two
// lights of one timing agree, opposite ones alternate, and one switched on late
// (or switched off and on by the streaming) shows what the clock says.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/object/SceneObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "world/TrafficLight.h"

namespace {

using C = TrafficLightColor;

class Lights : public ::testing::Test {
 protected:
  engine::Runtime rt;

  // A light with red 20 s, yellow 4 s, green 20 s and one lamp per colour.
  TrafficLight* Make(bool redFirst, bool active = true) {
    engine::SceneObject* set = rt.world().CreateObject(redFirst ? "LightsA" : "LightsB");
    set->SetActive(false);  // filled in before it wakes, as a scene load does
    auto* light = set->AddComponent<TrafficLight>();
    light->RedFirst = redFirst;
    const C colors[] = {C::Red, C::Yellow, C::Green};
    const float times[] = {20, 4, 20};
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject* lamp = rt.world().CreateObject("Lamp", set->transform());
      light->LightAndObjects.push_back({colors[i], times[i], {lamp}});
    }
    set->SetActive(active);
    return light;
  }
  void RunTo(double t) {
    while (engine::Time::time() + 1e-6 < t) rt.Step(engine::Time::fixedDeltaTime());
  }
  static C Lit(TrafficLight* light) {
    C lit = C::None;
    int count = 0;
    for (const LightObjects& e : light->LightAndObjects)
      if (e.Objects[0].Get()->activeSelf()) {
        lit = e.TrafficLight;
        ++count;
      }
    return count == 1 ? lit : C::None;
  }
};

struct ClockCase {
  const char* name;
  float phaseTime;
  bool evenCycle;
  bool redFirst;
  C color;
  float left;
};

class LightClock : public Lights, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(LightClock, TheColourAndItsRemainderComeFromTheClock) {
  const ClockCase& c = GetParam();
  TrafficLight* light = Make(c.redFirst);
  EXPECT_FLOAT_EQ(light->CycleTime(), 24);
  float left = 0;
  bool forwards = false;
  EXPECT_EQ(light->CalculateCurrentColor(c.phaseTime, c.evenCycle, left, forwards), c.color);
  EXPECT_NEAR(left, c.left, 1e-4);
  EXPECT_EQ(forwards, c.redFirst == c.evenCycle);
}

// Game time 12 s is phase 12 of the even cycle, 30 s phase 6 of the odd one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightClock,
    ::testing::Values(ClockCase{"Start", 0, true, true, C::Red, 10}, ClockCase{"StartOpposite", 0, true, false, C::Green, 10},
                      ClockCase{"At12", 12, true, true, C::Yellow, 2}, ClockCase{"At12Opposite", 12, true, false, C::Yellow, 2},
                      ClockCase{"At30", 6, false, true, C::Green, 4}, ClockCase{"At30Opposite", 6, false, false, C::Red, 4},
                      ClockCase{"EndOfPass", 23.5f, true, true, C::Green, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lights, RunsRedYellowGreenYellowRedAndTheOppositeLightAlternates) {
  TrafficLight* a = Make(true);
  TrafficLight* b = Make(false);
  rt.Step(engine::Time::fixedDeltaTime());
  // (end of span, colour of a, colour of b) over two full cycles.
  struct Span {
    double until;
    C a, b;
  };
  const Span spans[] = {{10, C::Red, C::Green},    {14, C::Yellow, C::Yellow}, {34, C::Green, C::Red},
                        {38, C::Yellow, C::Yellow}, {58, C::Red, C::Green},    {62, C::Yellow, C::Yellow},
                        {82, C::Green, C::Red},     {86, C::Yellow, C::Yellow}, {96, C::Red, C::Green}};
  double from = 0;
  for (const Span& s : spans) {
    for (double t = from + 0.1; t < s.until - 0.1; t += 0.5) {
      RunTo(t);
      ASSERT_EQ(Lit(a), s.a) << "at " << t;
      ASSERT_EQ(Lit(b), s.b) << "at " << t;
    }
    from = s.until;
  }
}

struct LateCase {
  const char* name;
  double enableAt;
};

class LateLight : public Lights, public ::testing::WithParamInterface<LateCase> {};

// Enabled in the middle of a colour, at the end colour of a pass (green with a
// remainder left: it must stay the full halved time after the turn), or after
// being switched off for a while, a light keeps step with one that ran throughout.
TEST_P(LateLight, KeepsStepWithALightThatRanThroughout) {
  TrafficLight* steady = Make(true);
  TrafficLight* late = Make(true, false);
  RunTo(GetParam().enableAt);
  late->gameObject()->SetActive(true);
  for (double t = GetParam().enableAt + 0.05; t < GetParam().enableAt + 70; t += 0.25) {
    RunTo(t);
    // Away from a change, where a step may separate the two.
    const double phase = std::fmod(t, 24.0);
    const bool nearChange = std::abs(phase - 10) < 0.1 || std::abs(phase - 14) < 0.1 || phase < 0.1 || phase > 23.9;
    if (!nearChange) {
      ASSERT_EQ(Lit(late), Lit(steady)) << "at " << t;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LateLight,
                         ::testing::Values(LateCase{"MidRed", 5}, LateCase{"InEndGreen", 20}, LateCase{"InEndRed", 45},
                                           LateCase{"MidYellow", 36}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lights, SwitchedOffAndOnPicksUpTheClock) {
  TrafficLight* light = Make(true);
  RunTo(3);
  EXPECT_EQ(Lit(light), C::Red);
  light->gameObject()->SetActive(false);
  RunTo(30);
  light->gameObject()->SetActive(true);
  EXPECT_EQ(light->CurrentColor(), C::Green);
  EXPECT_NEAR(light->CurrentSignalLength(), 4, 0.05);
}

TEST_F(Lights, AColourListOutOfOrderIsRefusedAndAColourWithoutObjectsIsLitQuietly) {
  engine::SceneObject* set = rt.world().CreateObject("Bad", nullptr);
  set->SetActive(false);
  auto* bad = set->AddComponent<TrafficLight>();
  bad->LightAndObjects = {{C::Green, 5, {}}, {C::Red, 5, {}}};
  set->SetActive(true);
  rt.StepSeconds(1);
  EXPECT_EQ(bad->CurrentSignalLength(), 0);

  engine::SceneObject* bare = rt.world().CreateObject("Bare", nullptr);
  bare->SetActive(false);
  auto* light = bare->AddComponent<TrafficLight>();
  light->LightAndObjects = {{C::Red, 2, {}}, {C::Yellow, 1, {}}, {C::Green, 2, {}}};
  bare->SetActive(true);
  rt.StepSeconds(10);
  EXPECT_NE(light->CurrentColor(), C::None);
}

}  // namespace
