/*
 * Plays clips by name on the Animation component and checks how they end, loop and fade into one
 * another. The tests call Evaluate themselves in fixed steps instead of running a frame loop, and
 * playback carries on from one Step to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/object/World.h"

namespace {

class Legacy : public ::testing::Test {
 protected:
  engine::World world;
  engine::SceneObject* door = nullptr;
  engine::Transform* arm = nullptr;
  engine::Animation* player = nullptr;
  void SetUp() override {
    door = world.CreateObject("Door");
    auto* hips = world.CreateObject("hips", door->transform())->transform();
    arm = world.CreateObject("arm", hips)->transform();
    player = door->AddComponent<engine::Animation>();
    player->AddClip(engine::AnimationClip::Load("anim/test/attack.json"));  // 0.8 s, arm 0 -> 90 degrees
    player->AddClip(engine::AnimationClip::Load("anim/test/wave.json"));    // looping, arm at x = 1
  }
  // Rounding matters: 0.4f / 0.02f may come out just below 20, and plain truncation would then
  // lose a step.
  void Step(float seconds) {
    const int n = static_cast<int>(std::lround(seconds / 0.02f));
    for (int i = 0; i < n; ++i) player->Evaluate(0.02f);
  }
};

TEST_F(Legacy, OnceStopsOnTheLastPoseAndLoopKeepsPlaying) {
  EXPECT_FALSE(player->Play("Nothing"));
  ASSERT_TRUE(player->Play("Attack"));
  EXPECT_TRUE(player->IsPlaying("Attack"));
  Step(0.4f);
  EXPECT_NEAR(engine::math::EulerAngles(arm->localRotation()).y, 45, 0.5f);
  // 0.9 s in all, past the clip's 0.8 s, so it has stopped and the arm keeps the end angle.
  Step(0.5f);
  EXPECT_FALSE(player->IsPlaying("Attack"));
  EXPECT_NEAR(engine::math::EulerAngles(arm->localRotation()).y, 90, 0.05f);

  player->Play("Wave");
  Step(3.0f);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_NEAR(arm->localPosition().x, 1, 1e-5f);
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(Legacy, CrossFadeMovesWeightOverTheFadeAndStopsTheOld) {
  player->Play("Wave");
  player->Evaluate(0.02f);
  player->CrossFade("Attack", 0.5f);
  // 12 steps make 0.24 s of a 0.5 s fade, a weight of about 0.48 on a straight ramp, which the
  // tolerance of 0.05 covers.
  Step(0.24f);
  EXPECT_NEAR((*player)["Attack"]->weight, 0.5f, 0.05f);
  EXPECT_NEAR((*player)["Wave"]->weight, 0.5f, 0.05f);
  // 0.54 s in all: the fade is over, while Attack still has some of its 0.8 s left.
  Step(0.3f);
  EXPECT_FALSE(player->IsPlaying("Wave"));
  EXPECT_TRUE(player->IsPlaying("Attack"));

  auto* state = player->GetState("Wave");
  // The wrap mode is changed on the player's state, which takes the place of the looping the clip
  // came with.
  state->wrapMode = engine::ClipWrapMode::ClampForever;
  player->Play("Wave");
  Step(2.0f);
  EXPECT_TRUE(player->IsPlaying("Wave")) << "clamp-forever holds the last pose and keeps playing";
}

}  // namespace
