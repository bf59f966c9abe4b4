// The desktop cursor and the touch controls it shows: locked on entering play
// with the controls hidden; Left Alt held frees it without pausing and locks it
// again on release; a finger's touch shows the controls until a key plays.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/GameCursor.h"

namespace {

using engine::Input;
using Game::Character::Input::GameCursor;

class GameCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::ReleaseAll();
    controls = rt.world().CreateObject("Controls")->AddComponent<engine::ui::CanvasGroup>();
    cursor = rt.world().CreateObject("Cursor")->AddComponent<GameCursor>();
    cursor->TouchControls.Reset(controls);
    rt.Step();
  }
  void TearDown() override {
    cursor->Free();
    engine::Time::SetTimeScale(1);
    Input::ReleaseAll();
  }
  void Key(engine::KeyCode k, bool down) {
    Input::InjectKey(k, down);
    rt.Step();
  }

  engine::Runtime rt;
  engine::ui::CanvasGroup* controls = nullptr;
  GameCursor* cursor = nullptr;
};

TEST_F(GameCursorTest, LeftAltHeldFreesTheCursorInPlayAndItsReleaseLocksItAgain) {
  ASSERT_TRUE(GameCursor::IsLocked());
  EXPECT_FLOAT_EQ(controls->alpha, 0) << "keys and the locked mouse play: no controls";
  Key(engine::KeyCode::LeftAlt, true);
  EXPECT_FALSE(GameCursor::IsLocked());
  EXPECT_TRUE(Input::mouseStandsInForFinger()) << "the free mouse clicks the HUD";
  EXPECT_FLOAT_EQ(controls->alpha, 1);
  EXPECT_GT(engine::Time::timeScale(), 0) << "play goes on";
  // A click into the view while held does not take the cursor back.
  Input::InjectMouseButton(0, true);
  rt.Step();
  Input::InjectMouseButton(0, false);
  rt.Step();
  EXPECT_FALSE(GameCursor::IsLocked());
  Key(engine::KeyCode::LeftAlt, false);
  EXPECT_TRUE(GameCursor::IsLocked());
  EXPECT_FLOAT_EQ(controls->alpha, 0);
}

TEST_F(GameCursorTest, ReleasedIntoAPauseLeftAltLeavesTheCursorFree) {
  Key(engine::KeyCode::LeftAlt, true);
  engine::Time::SetTimeScale(0);  // a HUD button opened a paused screen
  Key(engine::KeyCode::LeftAlt, false);
  EXPECT_FALSE(GameCursor::IsLocked());
  EXPECT_FLOAT_EQ(controls->alpha, 1);
}

TEST_F(GameCursorTest, AFingerShowsTheControlsUntilAKeyPlays) {
  Input::InjectTouch(0, engine::TouchPhase::Began, {100, 100});
  rt.Step();
  EXPECT_FLOAT_EQ(controls->alpha, 1);
  Input::InjectTouch(0, engine::TouchPhase::Ended, {100, 100});
  rt.Step();
  rt.Step();
  EXPECT_FLOAT_EQ(controls->alpha, 1) << "the finger may come back";
  Key(engine::KeyCode::W, true);
  EXPECT_FLOAT_EQ(controls->alpha, 0);
  EXPECT_TRUE(GameCursor::IsLocked());
}

}  // namespace
