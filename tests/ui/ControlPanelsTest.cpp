// The HUD's touch-control panels from data/ui/Controls.json: one open at a
// time, switched by the control facade.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/CrossPlatformInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Panels.h"
#include "engine/ui/RectTransform.h"
#include "tests/testing/Testing.h"
#include "ui/Controls.h"
#include "ui/ControlsPanelManager.h"
#include "ui/Joystick.h"
#include "ui/SubPanelsController.h"

namespace {

using engine::CrossPlatformInput;
using engine::SceneObject;
using Game::GlobalComponent::ControlPanel;
using Game::GlobalComponent::Controls;
using Game::GlobalComponent::ControlsPanelManager;
using Game::GlobalComponent::ControlsType;
using Game::GlobalComponent::SubPanelsController;

// Builds the real Controls panels under a canvas and looks the manager up, so each test starts
// with the hero's panel open.
class ControlPanelsTest : public ::testing::Test {
 protected:
  ControlPanelsTest() {
    SceneObject* canvas = rt.world().CreateObject("Canvas");
    canvas->AddComponent<engine::ui::RectTransform>();
    canvas->AddComponent<engine::ui::Canvas>();
    root = engine::ui::Panels::Instantiate("Controls", canvas->transform());
    // One step runs before the manager is looked up, giving the new panels a frame to start.
    rt.Step();
    manager = ControlsPanelManager::Instance();
  }
  // Find's result is used unchecked, so the name must be an existing path below the root, such as
  // "Character/OnFoot".
  SceneObject* Panel(const char* name) const { return root->transform()->Find(name)->gameObject(); }
  ControlsType Open() const { return manager->activePanel()->GetPanelType(); }
  int HeroChild() const { return Panel("Character")->GetComponent<SubPanelsController>()->currentPanelIndex; }

  engine::Runtime rt;
  // Declared after the runtime but built before the constructor's body runs, so it also records
  // what is logged while the panels are created and set up.
  testing_support::LogCapture log;
  SceneObject* root = nullptr;
  ControlsPanelManager* manager = nullptr;
};

TEST_F(ControlPanelsTest, TheHeroOnFootIsOpenFirstWithOnlyItsAxes) {
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Open(), ControlsType::Character);
  EXPECT_TRUE(Panel("Character/OnFoot")->activeInHierarchy());
  EXPECT_FALSE(Panel("Character/Flying")->activeInHierarchy());
  // These four belong to the open panel. The three in the next list belong to panels that are
  // closed, so they must not be registered yet.
  for (const char* axis : {"Horizontal", "Vertical", "Horizontal_R", "Vertical_R"})
    EXPECT_TRUE(CrossPlatformInput::AxisExists(axis)) << axis;
  for (const char* axis : {"Lean", "Vertical_Heli", "Radio"})
    EXPECT_FALSE(CrossPlatformInput::AxisExists(axis)) << axis;
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 0) << "every kind the game switches to has a panel";
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

struct VehicleCase {
  const char* name;
  VehicleType vehicle;
  ControlsType panel;  // None: the open panel stays
  const char* axis;    // an axis only that panel owns, or null
};

// Each case gets a fresh fixture, so every switch starts from the Character panel.
class ByVehicle : public ControlPanelsTest, public ::testing::WithParamInterface<VehicleCase> {};

TEST_P(ByVehicle, OpensThePanelOfTheKindAndClosesTheHeros) {
  const VehicleCase& c = GetParam();
  Controls::SetControlsByVehicle(c.vehicle);
  rt.Step();
  // None stands for no change: Boat expects Character to stay open, while Tank expects Tank.
  const ControlsType expected = c.panel == ControlsType::None ? ControlsType::Character : c.panel;
  EXPECT_EQ(Open(), expected);
  EXPECT_EQ(Panel("Character")->activeSelf(), expected == ControlsType::Character);
  // Plane and None name no axis. Boat names Horizontal_R, one of the hero's own axes, which must
  // survive a request that changes nothing.
  if (c.axis) {
    EXPECT_TRUE(CrossPlatformInput::AxisExists(c.axis)) << c.axis;
  }
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

// The names become part of the test names, so they must be unique and hold only characters that
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ByVehicle,
    ::testing::Values(VehicleCase{"Car", VehicleType::Car, ControlsType::Car, "Radio"},
                      VehicleCase{"Motorbike", VehicleType::Motorbike, ControlsType::Moto, "Lean"},
                      VehicleCase{"Bicycle", VehicleType::Bicycle, ControlsType::Bike, "Lean"},
                      VehicleCase{"Tank", VehicleType::Tank, ControlsType::Tank, "Vertical"},
                      VehicleCase{"Copter", VehicleType::Copter, ControlsType::Copter, "Vertical_Heli"},
                      VehicleCase{"Mech", VehicleType::Mech, ControlsType::Mech, "Horizontal_R"},
                      VehicleCase{"BoatChangesNothing", VehicleType::Boat, ControlsType::None, "Horizontal_R"},
                      VehicleCase{"PlaneChangesNothing", VehicleType::Plane, ControlsType::None, nullptr},
                      VehicleCase{"NoneChangesNothing", VehicleType::None, ControlsType::None, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlPanelsTest, SwitchingToTheOpenKindNeitherClosesNorReopens) {
  Controls::SetControlsByType(ControlsType::Car);
  auto* throttle = Panel("Car/Throttle")->GetComponent<Joystick>();
  // Switching the stick off by hand leaves a mark: opening the panel would switch it on again, so
  // a stick still off proves that the second request did nothing.
  throttle->SetEnabled(false);
  Controls::SetControlsByType(ControlsType::Car);
  EXPECT_FALSE(throttle->enabled()) << "a second open would have switched the car's sticks on again";
  Controls::SetControlsByType(ControlsType::Character);
  EXPECT_FALSE(throttle->enabled()) << "closed with the car panel";
  EXPECT_FALSE(CrossPlatformInput::AxisExists("Radio"));
}

TEST_F(ControlPanelsTest, SubPanelSwitchesWithinTheHerosPanelAndFromAVehicle) {
  // Child 0 is OnFoot and child 1 is Flying. The hero's panel is already open, so only the child
  // changes.
  Controls::SetControlsSubPanel(ControlsType::Character, 1);
  EXPECT_EQ(HeroChild(), 1);
  EXPECT_FALSE(Panel("Character/OnFoot")->activeSelf());
  EXPECT_TRUE(Panel("Character/Flying")->activeSelf());
  // Both children use this axis, so the outgoing stick must give it up before the incoming one
  // claims it.
  EXPECT_TRUE(CrossPlatformInput::AxisExists("Vertical")) << "the flying stick's";
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0) << "the old stick went before the new one registered";

  Controls::SetControlsByVehicle(VehicleType::Car);
  // One call does two things here: it closes the car's panel and opens the hero's with child 0
  // instead of the flying child left from before.
  Controls::SetControlsSubPanel(ControlsType::Character, 0);
  EXPECT_EQ(Open(), ControlsType::Character);
  EXPECT_FALSE(Panel("Car")->activeSelf());
  EXPECT_EQ(HeroChild(), 0);
  EXPECT_TRUE(Panel("Character/OnFoot")->activeSelf());
  EXPECT_FALSE(Panel("Character/Flying")->activeSelf());

  // The same child again, or one past the children, changes nothing.
  Controls::SetControlsSubPanel(ControlsType::Character, 0);
  // Index 7 lies past the children and is ignored without an error; the current index stays 0.
  Controls::SetControlsSubPanel(ControlsType::Character, 7);
  EXPECT_EQ(HeroChild(), 0);
  EXPECT_TRUE(Panel("Character/OnFoot")->activeSelf());
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

TEST_F(ControlPanelsTest, AKindWithoutAPanelIsLoggedAndTheOpenPanelStays) {
  rt.world().DestroyImmediate(Panel("Tank"));
  // Drops the lines logged so far, so the warning checked below can only come from the second
  // set-up.
  log.Clear();
  manager->SetUpPanels();
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "Tank")) << "set-up names the kind without a panel";
  // The request fails softly: it logs an error naming the kind, and the hero's panel stays open
  // with its axes registered.
  EXPECT_NO_THROW(Controls::SetControlsByVehicle(VehicleType::Tank));
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Tank"));
  EXPECT_EQ(Open(), ControlsType::Character);
  EXPECT_TRUE(Panel("Character")->activeSelf());
  EXPECT_TRUE(CrossPlatformInput::AxisExists("Horizontal"));
}

TEST_F(ControlPanelsTest, TwoPanelsOfOneKindAreADataError) {
  // The Moto panel now claims Car as well, so a lookup by kind would be ambiguous; set-up refuses
  // this with an exception.
  Panel("Moto")->GetComponent<ControlPanel>()->ControlsType = ControlsType::Car;
  EXPECT_THROW(manager->SetUpPanels(), std::invalid_argument);
}

TEST_F(ControlPanelsTest, TheGetOutButtonShowsOnceTheGetInAnimationHasPlayed) {
  Controls::SetControlsByVehicle(VehicleType::Motorbike);
  SceneObject* getOut = Panel("Moto/GetOut");
  // Still hidden at 0.5 s and shown by 0.5 + 0.6 = 1.1 s, so the delay must end between the two.
  rt.StepSeconds(0.5f);
  EXPECT_FALSE(getOut->activeSelf());
  rt.StepSeconds(0.6f);
  EXPECT_TRUE(getOut->activeSelf());
  // Closing must hide the button again, or the next ride would start with it already showing.
  Controls::SetControlsByType(ControlsType::Character);
  EXPECT_FALSE(getOut->activeSelf()) << "closing hides it";
}

TEST_F(ControlPanelsTest, APanelLessSceneSwitchesNothingAndDoesNotThrow) {
  // The manager goes with the panels, so the fixture's manager pointer must not be used after
  // this. The facade has to cope with a null Instance.
  rt.world().DestroyImmediate(root);
  EXPECT_EQ(ControlsPanelManager::Instance(), nullptr);
  EXPECT_NO_THROW(Controls::SetControlsSubPanel(ControlsType::Character, 1));
}

}  // namespace
