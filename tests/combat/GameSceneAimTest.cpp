// Aiming in the city scene as the play command starts it, driven through the
// input layer only: the HUD's crosshair and the aiming component are there,
// entering play locks the cursor, and the mouse turns the camera a few degrees
// per centimetre until Escape frees it.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraManager.h"
#include "camera/IAutoAimSource.h"
#include "combat/TargetManager.h"
#include "combat/WeaponManager.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/math/Vectors.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Vector3;
using Game::Character::CharacterController::TargetManager;

float Yaw(const engine::Transform* t) {
  const Vector3 f = t->forward();
  return std::atan2(f.x, f.z) * 57.2957795f;
}

TEST(GameSceneAim, TheHudAimsAndTheLockedMouseTurnsTheCameraUntilEscape) {
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  testing_support::LogCapture log;
  engine::Input::ReleaseAll();
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  rt.StepFrames(80);  // past the camera's first second behind the hero

  TargetManager* aim = TargetManager::Instance();
  ASSERT_NE(aim, nullptr);
  EXPECT_EQ(IAutoAimSource::Current(), static_cast<IAutoAimSource*>(aim)) << "the camera turns towards its targets";
  engine::SceneObject* crosshair = rt.world().Find("UI/Canvas/Game/Crosshair");
  ASSERT_NE(crosshair, nullptr);
  EXPECT_EQ(aim->CrosshairImage.Get(), crosshair->GetComponent<engine::ui::Image>());
  EXPECT_NE(rt.world().Find("UI/Canvas/Game/AmmoText"), nullptr);
  EXPECT_NE(rt.world().Find("UI/Canvas/Game/WeaponImage"), nullptr);
  ASSERT_NE(Game::Weapons::WeaponManager::Instance(), nullptr);
  EXPECT_NE(Game::Weapons::WeaponManager::Instance()->GunShotSfx.Get(), nullptr);
  EXPECT_EQ(engine::Input::cursorLockState(), engine::CursorLockMode::Locked) << "entering play locks the cursor";

  const engine::Transform* camera = Game::Character::CameraManager::Instance()->RigCamera->transform();
  const float centimetre = engine::app::Application::Dpi() / 2.54f;
  const float yaw0 = Yaw(camera);
  engine::Input::InjectMouseDelta({centimetre, 0});
  rt.StepFrames(2);
  const float turned = Yaw(camera) - yaw0;
  EXPECT_GT(turned, 2.f);
  EXPECT_LT(turned, 10.f);

  engine::Input::InjectKey("Escape", true);
  rt.StepFrames(1);
  engine::Input::InjectKey("Escape", false);
  EXPECT_EQ(engine::Input::cursorLockState(), engine::CursorLockMode::None);
  const float yaw1 = Yaw(camera);
  engine::Input::InjectMouseDelta({3 * centimetre, 0});
  rt.StepFrames(2);
  EXPECT_NEAR(Yaw(camera), yaw1, 0.05f) << "a free mouse is a finger, not the camera";
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
  engine::Input::SetCursorLockState(engine::CursorLockMode::None);
}

}  // namespace
