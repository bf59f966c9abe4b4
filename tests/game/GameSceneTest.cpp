// The city scene as the play command starts it: loaded from data, driven
// through the input layer only.
#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "hero/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Vector3;

// The run clip's speed, metres per second (data/anim/hero.json).
constexpr float RunSpeed = 4.0f;

TEST(GameScene, HoldingForwardRunsTheHeroAheadWithTheCameraBehindHim) {
  engine::Runtime rt;
  testing_support::LogCapture log;
  engine::Input::ReleaseAll();
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  rt.StepFrames(10);

  engine::SceneObject* hero = rt.world().Find("Player");
  ASSERT_NE(hero, nullptr);
  auto* player = hero->GetComponent<Player>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(PlayerInteractionsManager::Player(), static_cast<PlayerCharacter*>(player));
  ASSERT_NE(rt.world().Find("GameCamera"), nullptr) << "the rig finds itself by its root's name";
  auto* cameras = Game::Character::CameraManager::Instance();
  ASSERT_NE(cameras, nullptr);
  ASSERT_NE(cameras->RigCamera.Get(), nullptr);
  EXPECT_EQ(cameras->CameraTargetTransform(), hero->transform());
  // The sounds are heard where the camera is, not from the middle of the world.
  std::vector<engine::AudioListener*> ears;
  rt.world().FindObjectsOfType(ears);
  ASSERT_EQ(ears.size(), 1u) << "one listener in the city";
  EXPECT_EQ(ears[0]->gameObject(), cameras->RigCamera->gameObject());

  const Vector3 start = hero->transform()->position();
  engine::Input::InjectKey("W", true);
  rt.StepSeconds(2.0f);
  engine::Input::InjectKey("W", false);
  rt.StepFrames(1);

  const Vector3 at = hero->transform()->position();
  const Vector3 moved = at - start;
  // The first steps blend from idle into the run, so a little is lost.
  EXPECT_NEAR(moved.z, RunSpeed * 2.0f, RunSpeed * 0.15f);
  EXPECT_NEAR(moved.x, 0.0f, 0.1f);
  EXPECT_NEAR(at.y, 0.0f, 0.05f) << "he stays on the street";

  const engine::Transform* camera = cameras->RigCamera->transform();
  const Vector3 toHero = at - camera->position();
  const Vector3 heroForward = hero->transform()->forward();
  EXPECT_GT(engine::math::Dot(toHero, heroForward), 1.0f) << "the camera is behind the hero";
  EXPECT_GT(camera->position().y, at.y + 0.5f) << "and above his feet";
  const Vector3 toChest = engine::math::Normalize(at + Vector3(0, 1, 0) - camera->position());
  EXPECT_GT(engine::math::Dot(camera->forward(), toChest), 0.9f) << "looking at him";
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

}  // namespace
