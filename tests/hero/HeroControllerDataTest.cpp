// The hero's animator controller names the game's state behaviours (melee
// swings, repeated fire): with the game's types registered it reads whole.
#include <gtest/gtest.h>

#include "engine/anim/Controller.h"

namespace {

TEST(HeroController, ReadsWithTheGamesStateBehaviours) {
  EXPECT_NO_THROW(engine::RuntimeAnimatorController::Load("anim/hero.json"));
}

}  // namespace
