// The superhero-landing item switched on the city scene's hero while he plays:
// how he lands follows the item, not the set-up.
#include <gtest/gtest.h>

#include "economy/GameItemAbility.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "tests/testing/Testing.h"

namespace {

// A standing jump, then the frames until he has landed; true when he went down on the way.
bool JumpFloorsHim(engine::Runtime& rt, engine::SceneObject* hero) {
  engine::Input::InjectKey("Space", true);
  rt.StepFrames(3);
  engine::Input::InjectKey("Space", false);
  bool floored = false;
  for (int frame = 0; frame < 180 && !floored; ++frame) {
    rt.StepFrames(1);
    floored = !hero->activeSelf();
  }
  return floored;
}

TEST(LandingSwitch, TheSuperLandingItemSwitchedLaterChoosesHowHeLands) {
  engine::Runtime rt;
  testing_support::LogCapture log;
  engine::Input::ReleaseAll();
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  engine::SceneObject* hero = rt.world().Find("Player");
  ASSERT_NE(hero, nullptr);
  auto* item = rt.world().CreateObject("SuperLanding")->AddComponent<GameItemSuperLanding>();
  rt.StepFrames(30);

  item->Disable();
  ASSERT_TRUE(JumpFloorsHim(rt, hero)) << "without the item a standing jump lands over the normal landing's limit";
  for (int frame = 0; frame < 900 && !hero->activeSelf(); ++frame) rt.StepFrames(1);
  ASSERT_TRUE(hero->activeSelf()) << "he got up";
  rt.StepFrames(30);

  item->Enable();
  EXPECT_FALSE(JumpFloorsHim(rt, hero)) << "with the item he lands as a superhero";
}

}  // namespace
