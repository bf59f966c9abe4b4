#include <gtest/gtest.h>

#include "core/PointSoundManager.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Templates.h"
#include "hero/PlaySoundTypeOnAnimation.h"
#include "hero/RandomAnimations.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

using StateBehaviours = HeroFixture;

// An idle variant plays only when the flight to the wall outlasts the hang
// clip three times over; at rest the wall is never reached, so one is picked.
TEST_F(StateBehaviours, RopeIdleVariantOnlyWhenTheWallIsFarInTime) {
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  engine::Animator* anim = controller->MainAnimator();
  RandomAnimations idles;
  idles.count = 2;
  engine::AnimatorStateInfo hang;
  hang.length = 1;

  Steps(5);
  idles.OnStateEnter(*anim, hang, 0);
  const int atRest = anim->GetInteger("IdleIndex");
  EXPECT_GE(atRest, 0);
  EXPECT_LT(atRest, 2);

  // Running at the rope target, a few metres off: there in well under 3 s.
  Stick(Vector3(0, 0, 1));
  Seconds(1);
  ASSERT_GT(glm::length(controller->Velocity()), 1.0f);
  ASSERT_LT(controller->TargetDistance() / glm::length(controller->Velocity()), 3.0f);
  idles.OnStateEnter(*anim, hang, 0);
  EXPECT_EQ(anim->GetInteger("IdleIndex"), -1);
}

TEST_F(StateBehaviours, AStateSoundPlaysFromThePointSounds) {
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  auto* sounds = engine::Instantiate(engine::Templates::Get("PointSoundManager"))
                     ->GetComponent<Game::GlobalComponent::PointSoundManager>();
  ASSERT_NE(sounds, nullptr);
  ASSERT_FALSE(sounds->AudioClips.empty());
  rt.Step();
  PlaySoundTypeOnAnimation sound;
  sound.soundType = sounds->AudioClips.front().type;
  const int before = sounds->PlayingCount();
  sound.OnStateEnter(*controller->MainAnimator(), engine::AnimatorStateInfo{}, 0);
  EXPECT_EQ(sounds->PlayingCount(), before + 1);
}

}  // namespace
}  // namespace hero_test
