/*
 * Drives a CharacterStat through Setup, Change, Set, SetAmount and DoFixedUpdate and checks the
 * resulting Current and Max. One test hangs a display on the stat to see which calls reach it, and
 * the others run without one. Regeneration is advanced by calling DoFixedUpdate by hand, so each
 * step adds a known amount.
 */
#include "engine/object/World.h"
#include "engine/time/Time.h"
#include "player/CharacterStat.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A display that records what it is told.
class RecordingDisplay : public CharacterStatDisplay {
 public:
  int redraws = 0;
  std::vector<float> changes;
  void UpdateDisplayValue() override { ++redraws; }
  void OnChanged(float amount) override { changes.push_back(amount); }
};

TEST(CharacterStat, ChangeClampsToZeroAndMax) {
  CharacterStat s{"Health", 100, 0};
  s.Setup();
  s.Change(50);
  EXPECT_FLOAT_EQ(s.Current, 100);
  s.Change(-130);
  EXPECT_FLOAT_EQ(s.Current, 0);
  s.Setup(30, 200);
  EXPECT_FLOAT_EQ(s.Max, 200);
  EXPECT_FLOAT_EQ(s.Current, 30);
  s.Setup(30, 0);
  EXPECT_FLOAT_EQ(s.Max, 200) << "a maximum of 0 leaves Max alone";
}

TEST(CharacterStat, DisplayHearsChangesButNotPlainSettings) {
  engine::World w;
  auto* display = w.CreateObject("Bar")->AddComponent<RecordingDisplay>();
  CharacterStat s{"Stamina", 50, 0};
  s.StatDisplay = display;
  s.Setup();
  EXPECT_FLOAT_EQ(display->max, 50);
  EXPECT_FLOAT_EQ(display->current, 50);
  s.Change(-20);
  s.SetAmount(-5);
  s.Set(70);
  // Change alone leaves an entry here; Setup, SetAmount and Set move the value without reporting
  // an amount.
  EXPECT_EQ(display->changes, std::vector<float>{-20});
  EXPECT_FLOAT_EQ(s.Current, 50) << "Set keeps within the maximum";
  EXPECT_FLOAT_EQ(display->current, 50);
  EXPECT_EQ(display->redraws, 4);
}

TEST(CharacterStat, RegenerationStepsUpAndTheStepPastMaxIsTrimmedNext) {
  CharacterStat s{"Stamina", 1, 10};  // 0.2 per physics step of 0.02 s
  s.Setup(0.5f, 1);
  s.DoFixedUpdate();
  EXPECT_FLOAT_EQ(s.Current, 0.5f + 10 * engine::Time::fixedDeltaTime());
  for (int i = 0; i < 2; ++i) s.DoFixedUpdate();
  // Two more steps go 0.7, 0.9, 1.1, past the maximum of 1, and the following step brings the
  // value back.
  EXPECT_GT(s.Current, 1) << "the step itself does not clamp";
  s.DoFixedUpdate();
  EXPECT_FLOAT_EQ(s.Current, 1);

  s.RegenPerSecond = 100;
  s.Setup(0, 1);
  s.DoFixedUpdate();
  // At 100 per second a step would add 2; the 0.2 seen here still comes from the rate of 10.
  EXPECT_FLOAT_EQ(s.Current, 0.2f) << "the per-step amount is taken once";
}

TEST(CharacterStat, WithoutRegenerationTheStepChangesNothing) {
  CharacterStat s{"Health", 100, 0};
  s.Setup(140, 100);
  s.DoFixedUpdate();
  EXPECT_FLOAT_EQ(s.Current, 140);
}

TEST(CharacterStat, ACopyRegeneratesOnItsOwn) {
  auto original = std::make_unique<CharacterStat>("Stamina", 100, 10);
  original->Setup(10, 100);
  original->DoFixedUpdate();
  CharacterStat copy = *original;
  // The original is destroyed first, so the copy's step from 10.2 to 10.4 cannot lean on it.
  original.reset();
  copy.DoFixedUpdate();
  EXPECT_FLOAT_EQ(copy.Current, 10.4f);
}

}  // namespace
