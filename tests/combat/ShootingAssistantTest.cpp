/*
 * Drives the animator state that repeats an attack while fire is held, without playing a real
 * animation. Each test enters the state once or more, so the assistant can look up the weapon
 * controller on the animated object, then feeds it chosen points of the cycle and counts the
 * attacks. Fire is held through the input hub's slot, and the global time scale stands in for
 * pausing.
 */
#include <gtest/gtest.h>

#include "combat/AimedWeapon.h"
#include "combat/ShootingAssistant.h"
#include "engine/anim/Animator.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "tests/testing/Testing.h"
#include "ui/InputManager.h"

namespace {

using Game::Character::ShootingAssistant;
using Game::Character::Input::InputManager;
using Game::Character::Input::InputType;

// Stands in for the weapon controller: it only counts the requested attacks and applies no
// cool-down, so the count shows how often the assistant asks.
class Controller : public engine::Behaviour, public RepeatingShooter {
 public:
  int attacks = 0;
  float CurrentAttackDelay() const override { return 0.25f; }
  void AttackWithWeapon() override { ++attacks; }
};

class ShootingAssistantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The time scale is global and one test sets it to 0, so it is restored both before and after
    // each test.
    engine::Time::SetTimeScale(1);
    hub = rt.world().CreateObject("CameraInput")->AddComponent<InputManager>();
    hero = rt.world().CreateObject("Hero");
    animator = hero->AddComponent<engine::Animator>();
  }
  void TearDown() override { engine::Time::SetTimeScale(1); }
  void HoldFire(bool held) {
    auto& slot = hub->GetInput(InputType::Fire);
    // Marks the slot as usable along with its value, for a release as well as a press.
    slot.Valid = true;
    slot.Value = held;
  }
  // One update of the shooting state at the given point of its cycle.
  void At(float normalizedTime) {
    // The whole part counts finished loops and the fraction is the place within one, so 1.2 is 20
    // % into the second cycle.
    state.normalizedTime = normalizedTime;
    assistant.OnStateUpdate(*animator, state, 0);
  }

  engine::Runtime rt;
  InputManager* hub = nullptr;
  engine::SceneObject* hero = nullptr;
  engine::Animator* animator = nullptr;
  engine::AnimatorStateInfo state;
  ShootingAssistant assistant;
};

TEST_F(ShootingAssistantTest, HeldFireAttacksEveryUpdateFromNinePercentOfTheFirstCycle) {
  auto* controller = hero->AddComponent<Controller>();
  assistant.OnStateEnter(*animator, state, 0);
  EXPECT_EQ(assistant.WeaponController(), controller);
  HoldFire(true);
  At(0.02f);
  At(0.08f);
  EXPECT_EQ(controller->attacks, 0) << "the entry's own shot covers the start of the cycle";
  At(0.10f);  // past 9 %: armed for the next update
  EXPECT_EQ(controller->attacks, 0);
  // The updates at 0.5, 1.2 and 1.3 each attack once, which gives 3. The early ones at 0.02 and
  // 0.08 and the arming one at 0.10 add nothing.
  At(0.5f);
  At(1.2f);
  At(1.3f);
  EXPECT_EQ(controller->attacks, 3) << "every update from then on, the loop counted in";
  HoldFire(false);
  At(1.4f);
  EXPECT_EQ(controller->attacks, 3);
  engine::Time::SetTimeScale(0);
  HoldFire(true);
  At(1.5f);
  EXPECT_EQ(controller->attacks, 3) << "nothing while paused";
}

TEST_F(ShootingAssistantTest, WithoutAWeaponControllerEachEntryLogsAndNothingShoots) {
  testing_support::LogCapture logs;
  // Entering twice shows that the lookup is tried again, and its failure logged, on each entry.
  assistant.OnStateEnter(*animator, state, 0);
  assistant.OnStateEnter(*animator, state, 0);
  EXPECT_EQ(logs.Count(engine::log::Level::Error), 2);
  EXPECT_TRUE(logs.Contains("Can't find WeaponController"));
  HoldFire(true);
  At(0.5f);
  At(0.6f);  // no controller to ask: nothing to crash on
}

}  // namespace
