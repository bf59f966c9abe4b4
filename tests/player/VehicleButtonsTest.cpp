// The player facade's get-in and get-out buttons with their cool-down, and the
// teleport that waits for the player to leave his vehicle.
#include <gtest/gtest.h>

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatsManager.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Vector3;

// One component plays both roles the facade asks for, behaviour and player character. Tests steer
// it through recharging alone; health changes and stat updates are ignored.
class Hero : public engine::Behaviour, public PlayerCharacter {
 public:
  StatsManager stats;
  bool recharging = false;
  void AddHealth(float) override {}
  StatsManager& Stats() override { return stats; }
  void UpdateStats() override {}
  bool WeaponIsRecharging() const override { return recharging; }
};

class VehicleButtons : public ::testing::Test {
 protected:
  // Its world holds the objects that the plain pointers below refer to, so each test starts with a
  // new facade, hero and pair of buttons.
  engine::Runtime rt;
  PlayerInteractionsManager* facade = nullptr;
  Hero* hero = nullptr;
  engine::SceneObject* getIn = nullptr;
  engine::SceneObject* getOut = nullptr;

  void SetUp() override {
    facade = rt.world().CreateObject("Facade")->AddComponent<PlayerInteractionsManager>();
    hero = rt.world().CreateObject("Hero")->AddComponent<Hero>();
    facade->SetPlayer(hero, hero);
    getIn = rt.world().CreateObject("GetIn");
    getOut = rt.world().CreateObject("GetOut");
    // Both buttons start hidden, so one found active later was shown by a call to the facade.
    getIn->SetActive(false);
    getOut->SetActive(false);
    facade->GetInVehicleButton = getIn;
    facade->GetOutVehicleButton = getOut;
  }
};

// With the third argument false the first two flags, get-in then get-out, apply within the call;
// no step of the runtime is needed.
TEST_F(VehicleButtons, WithoutWaitBothButtonsChangeAtOnce) {
  facade->SwitchInOutVehicleButtons(true, false, false);
  EXPECT_TRUE(getIn->activeSelf());
  EXPECT_FALSE(getOut->activeSelf());
  facade->SwitchInOutVehicleButtons(false, true, false);
  EXPECT_FALSE(getIn->activeSelf());
  EXPECT_TRUE(getOut->activeSelf());
}

// The clock runs to 2, 6 and 7.2 s. The first request would land at 5 s, and the restarted
// cool-down ends at 2 + 5 = 7 s.
TEST_F(VehicleButtons, InAndOutWithinTheCoolDownTheButtonsTakeTheLastRequestWhenItEnds) {
  facade->SwitchInOutVehicleButtons(true, false, false);
  // Seated: the get-out button waits 5 s.
  facade->SwitchInOutVehicleButtons(false, true, true);
  rt.StepSeconds(2);
  EXPECT_TRUE(getIn->activeSelf()) << "nothing changes during the cool-down";
  EXPECT_FALSE(getOut->activeSelf());
  // Out again 2 s later: the cool-down starts over, and ends with the get-in button shown.
  facade->ResetGetInOutButtons();
  EXPECT_TRUE(facade->outFromCar);
  EXPECT_FALSE(facade->inVehicle);
  // Now at 6 s: past the end of the first wait, still 1 s short of the restarted one.
  rt.StepSeconds(4);
  EXPECT_FALSE(getOut->activeSelf()) << "the first cool-down's request (get-out shown) never lands";
  // Now at 7.2 s, just past the restarted cool-down, which also clears outFromCar.
  rt.StepSeconds(1.2f);
  EXPECT_TRUE(getIn->activeSelf());
  EXPECT_FALSE(getOut->activeSelf());
  EXPECT_FALSE(facade->outFromCar);
  // Once the cool-down is over the buttons answer at once again.
  facade->SwitchInOutVehicleButtons(false, false, false);
  EXPECT_FALSE(getIn->activeSelf());
}

// Just out of a car, the vehicle scan offers the car again every 0.1 s: the
// cool-down runs out all the same, and the buttons answer at once after it.
TEST_F(VehicleButtons, TheScanAskingAgainAndAgainDoesNotHoldTheCoolDownOff) {
  facade->ResetGetInOutButtons();
  // 60 rounds of 0.1 s make 6 s, one more than the 5 s cool-down. If each request restarted the
  // wait, the get-in button would still be hidden after the loop.
  for (int i = 0; i < 60; ++i) {
    facade->SwitchInOutVehicleButtons(true, false, false);
    rt.StepSeconds(0.1f);
    // Checked after the step, so 41 rounds or about 4.1 s have passed.
    if (i == 40) {
      EXPECT_FALSE(getIn->activeSelf()) << "still cooling down after 4 s";
    }
  }
  EXPECT_TRUE(getIn->activeSelf());
  EXPECT_FALSE(getOut->activeSelf());
  EXPECT_FALSE(facade->outFromCar);
  facade->SwitchInOutVehicleButtons(false, false, false);
  EXPECT_FALSE(getIn->activeSelf());
}

TEST_F(VehicleButtons, AMissingButtonIsReportedAndNothingChanges) {
  testing_support::LogCapture log;
  facade->GetOutVehicleButton.Reset();
  // Set to false beforehand, so the last check shows that the refused request did not record its
  // state either.
  facade->currentStateForGetInButton = false;
  facade->SwitchInOutVehicleButtons(true, false, false);
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "GetOutButton or GetInButton is not set"));
  EXPECT_FALSE(getIn->activeSelf());
  EXPECT_FALSE(facade->currentStateForGetInButton);
}

// The facade asks the hero given to SetPlayer, so flipping his flag changes the answer at once.
TEST_F(VehicleButtons, NoVehicleMayBeEnteredWhileTheWeaponRecharges) {
  EXPECT_TRUE(facade->InteractionsAllowed());
  hero->recharging = true;
  EXPECT_FALSE(facade->InteractionsAllowed());
}

TEST_F(VehicleButtons, ATeleportWaitsUntilThePlayerIsOutOfHisVehicle) {
  facade->inVehicle = true;
  // True means the request was accepted, not that the hero has moved: a second later he is still
  // at the origin.
  ASSERT_TRUE(facade->TeleportPlayerToPosition(Vector3(30, 0, 40)));
  rt.StepSeconds(1);
  EXPECT_EQ(hero->transform()->position(), Vector3(0)) << "not while he sits in a car";
  facade->inVehicle = false;
  // The waiting teleport must notice the cleared flag and finish within this half second, leaving
  // the hero active.
  rt.StepSeconds(0.5f);
  EXPECT_EQ(hero->transform()->position(), Vector3(30, 0, 40));
  EXPECT_TRUE(hero->gameObject()->activeSelf());
}

// A plain TEST, because the fixture would have called SetPlayer; here the facade has no hero and
// must answer false.
TEST(VehicleButtonsWithoutHero, ATeleportWithoutAHeroIsRefused) {
  engine::Runtime rt;
  auto* facade = rt.world().CreateObject("Facade")->AddComponent<PlayerInteractionsManager>();
  EXPECT_FALSE(facade->TeleportPlayerToPosition(Vector3(1, 2, 3)));
}

}  // namespace
