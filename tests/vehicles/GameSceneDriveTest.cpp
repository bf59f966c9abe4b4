// The city scene from data: the car parked at the south end of Main Street is
// taken over by a controller and driven up the street with the throttle key.
#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "engine/input/Input.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "hero/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/testing/Testing.h"
#include "ui/ControlPanel.h"
#include "ui/ControlsPanelManager.h"
#include "vehicles/CarController.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/ParkedVehicleSpawner.h"

namespace {

using engine::Vector3;

TEST(GameSceneDrive, TheParkedCarAtTheSouthEndDrivesAHundredMetresUpMainStreet) {
  engine::Runtime rt;
  testing_support::LogCapture log;
  // Key state is static and outlives a single test, so a key still held from an earlier one could
  // drive this car.
  engine::Input::ReleaseAll();
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  rt.StepFrames(10);
  engine::SceneObject* spot = rt.world().Find("Parked Cars/Main Street South");
  ASSERT_NE(spot, nullptr);
  // Vehicle() gives a more general type. The cast yields null for anything but a DrivableCar, and
  // the next line stops the test there.
  DrivableCar* car = dynamic_cast<DrivableCar*>(spot->GetComponent<ParkedVehicleSpawner>()->Vehicle());
  ASSERT_NE(car, nullptr);
  rt.StepSeconds(1);
  const Vector3 parked = car->transform()->position();
  EXPECT_NEAR(parked.z, -52, 0.05f);
  EXPECT_NEAR(parked.y, 0, 0.05f) << "standing on the street";

  engine::SceneObject* heroObject = rt.world().Find("Player");
  auto* hero = heroObject->GetComponent<Player>();
  // Seated, the hero leaves the street to the car.
  heroObject->SetActive(false);
  // Drive is called directly, without the walk to the door, so the test covers the controller, the
  // camera and the panel but not the way in.
  car->Drive(hero);
  ASSERT_NE(car->Controller(), nullptr);
  ASSERT_TRUE(car->Controller()->Initialized());
  auto* rig = Game::Character::CameraManager::Instance();
  EXPECT_EQ(rig->CameraTargetTransform(), car->transform()) << "the camera follows the car";
  ASSERT_NE(Game::GlobalComponent::ControlsPanelManager::Instance(), nullptr);
  ASSERT_NE(Game::GlobalComponent::ControlsPanelManager::Instance()->activePanel(), nullptr);
  EXPECT_EQ(Game::GlobalComponent::ControlsPanelManager::Instance()->activePanel()->GetPanelType(),
            Game::GlobalComponent::ControlsType::Car)
      << "the car's touch panel";

  // An injected key counts as held until it is injected as released, so one call before the loop
  // keeps the throttle down for every frame.
  engine::Input::InjectKey("W", true);
  int frames = 0;
  // The loop ends at 100 m or after 1000 frames, which is 20 s, so a car that never moves fails
  // the checks instead of hanging the run. The later limit is tighter: 600 frames or 12 s, a mean
  // speed of more than 8.3 m/s.
  while (car->transform()->position().z < parked.z + 100 && frames < 50 * 20) {
    rt.StepFrames(1);
    ++frames;
  }
  engine::Input::InjectKey("W", false);
  const Vector3 at = car->transform()->position();
  EXPECT_GE(at.z - parked.z, 100) << "within " << frames / 50.0f << " s";
  EXPECT_LT(frames, 50 * 12) << "a car, not a walk";
  EXPECT_NEAR(at.x, parked.x, 1.0f) << "straight up the street";
  EXPECT_NEAR(at.y, 0, 0.1f);
  EXPECT_GT(car->transform()->up().y, 0.99f);
  EXPECT_GT(car->Speed(), 60);

  // The controller has to be stopped before GetOut, because GetOut clears the car's Controller()
  // at once and the pointer could no longer be reached through the car.
  car->StopVehicle();
  car->Controller()->StopVehicle(true);
  car->GetOut();
  // The hero is moved while still inactive, so he appears beside the door and not where he was
  // left before the drive.
  heroObject->transform()->SetPosition(car->GetExitPosition(true));
  heroObject->SetActive(true);
  rt.StepSeconds(2);
  EXPECT_EQ(car->Controller(), nullptr);
  EXPECT_FALSE(car->Wheels->activeSelf()) << "parked again";
  EXPECT_EQ(rig->CameraTargetTransform(), heroObject->transform()) << "the camera is back on the hero";
  // The capture was created before the scene was loaded, so an error logged during loading,
  // driving or parking fails the test as well.
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

}  // namespace
