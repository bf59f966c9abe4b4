/*
 * Instantiates the shipped "GameCamera" template and checks that its modes, configurations and
 * mode switches work together. The template makes the manager available through
 * CameraManager::Instance, and the test then gives it a target, steps frames and switches modes. A
 * log capture runs alongside, so trouble with the data files fails a test even when the camera
 * still works.
 */
#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "camera/Collision/CameraCollision.h"
#include "camera/Config/CarConfig.h"
#include "camera/Config/CollisionConfig.h"
#include "camera/Config/FlyConfig.h"
#include "camera/Config/ThirdPersonConfig.h"
#include "camera/Modes/ThirdPersonCameraMode.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "tests/testing/Testing.h"

namespace {

using Game::Character::CameraManager;
using Game::Character::Modes::Type;

TEST(RigTemplate, BuildsTheRigWithOneObjectPerModeAndTheShippedConfigurations) {
  engine::Runtime rt;
  // The capture has to exist before the template is instantiated, or messages logged while the rig
  // is built would be missed.
  testing_support::LogCapture log;
  engine::SceneObject* hero = rt.world().CreateObject("Hero");
  engine::SceneObject* rig = engine::Instantiate(engine::Templates::Get("GameCamera"));
  ASSERT_NE(rig, nullptr);
  CameraManager* manager = CameraManager::Instance();
  ASSERT_NE(manager, nullptr);
  // The template cannot know the hero, so the target is handed over after the rig exists.
  manager->SetCameraTarget(hero->transform());
  ASSERT_NE(manager->GetCurrentCameraMode(), nullptr);
  EXPECT_EQ(manager->GetCurrentCameraMode()->Type(), Type::ThirdPerson);
  // A mode that is not current has its whole object switched off.
  EXPECT_EQ(manager->GetCameraModeByType(Type::ThirdPersonBig)->gameObject()->activeSelf(), false);
  EXPECT_NE(manager->RigCamera.Get(), nullptr);
  rt.StepFrames(30);

  auto* config = manager->GetCurrentCameraMode()->Configuration();
  ASSERT_NE(config, nullptr);
  EXPECT_GT(config->GetVector3("TargetOffset").y, 0.f) << "the resource under data/Config was read";
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
  // The error count alone would let a warning pass; here a line of any level that mentions
  // "Config" fails the test.
  for (auto& [level, line] : log.lines())
    EXPECT_EQ(line.find("Config"), std::string::npos) << "a shipped configuration is broken: " << line;

  // Switching to the large variant and back blends and lands on the home mode.
  manager->SetMode(Type::ThirdPersonBig);
  // Five frames are too few to finish the blend, so the reset below starts in the middle of one.
  // The 90 frames after it are enough to settle on the home mode.
  rt.StepFrames(5);
  EXPECT_TRUE(manager->InTransition());
  manager->ResetCameraMode();
  rt.StepFrames(90);
  EXPECT_FALSE(manager->InTransition());
  EXPECT_EQ(manager->GetCurrentCameraMode()->Type(), Type::ThirdPerson);
}

TEST(RigTemplate, CarriesTheChaseAndFlyModesWithTheirShippedConfigurations) {
  engine::Runtime rt;
  testing_support::LogCapture log;
  engine::SceneObject* hero = rt.world().CreateObject("Hero");
  ASSERT_NE(engine::Instantiate(engine::Templates::Get("GameCamera")), nullptr);
  CameraManager* manager = CameraManager::Instance();
  manager->SetCameraTarget(hero->transform());
  ASSERT_TRUE(manager->HasMode(Type::ThirdPersonVehicle));
  ASSERT_TRUE(manager->HasMode(Type::Fly));
  rt.StepFrames(5);

  // TrySetMode returns the mode, so a null result means that the switch did not happen.
  ASSERT_NE(manager->TrySetMode(Type::Fly), nullptr);
  rt.StepFrames(5);
  auto* fly = manager->GetCurrentCameraMode()->Configuration();
  // The cast checks that the mode carries its own configuration type and not just some
  // configuration.
  ASSERT_NE(dynamic_cast<Game::Character::Config::FlyConfig*>(fly), nullptr);
  EXPECT_FLOAT_EQ(fly->GetFloat("Glide", "Distance"), 3) << "the fly resource was read";
  EXPECT_FALSE(fly->currParams().Has("DefaultYRotation")) << "the flight path gives the pitch";

  manager->SetMode(Type::ThirdPersonVehicle);
  // The configuration mode is set on whichever camera mode is current, so this has to follow the
  // switch to the vehicle mode.
  manager->GetCurrentCameraMode()->SetCameraConfigMode("Tank");
  rt.StepFrames(5);
  auto* car = manager->GetCurrentCameraMode()->Configuration();
  ASSERT_NE(dynamic_cast<Game::Character::Config::CarConfig*>(car), nullptr);
  // Each kind is compared with "Default" and not with a fixed number, so the distances can be
  // retuned as long as they differ from it.
  for (const char* kind : {"Bike", "Tank", "Helicopter"})
    EXPECT_NE(car->GetFloat(kind, "Distance"), car->GetFloat("Default", "Distance")) << kind << " has its own framing";
  EXPECT_EQ(car->GetCurrentMode(), "Tank");
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
  for (auto& [level, line] : log.lines())
    EXPECT_EQ(line.find("Config"), std::string::npos) << "a shipped configuration is broken: " << line;
}

}  // namespace
