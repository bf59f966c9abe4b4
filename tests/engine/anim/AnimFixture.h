#pragma once
// A small rig (Actor/hips/arm) with an animator running a controller written inline.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

namespace anim_test {

// What state behaviours and clip receivers saw, in call order.
std::vector<std::string>& Calls();

class AnimatorFixture : public ::testing::Test {
 protected:
  engine::World world;
  engine::SceneObject* actor = nullptr;
  engine::Transform* hips = nullptr;
  engine::Transform* arm = nullptr;
  engine::Animator* animator = nullptr;

  void SetUp() override;
  // Builds the rig and an animator over the given controller JSON.
  engine::Animator* Make(const std::string& controllerJson);
  void Step(float seconds, float dt = 1.0f / 60.0f) {
    const int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i) animator->Evaluate(dt);
  }
  bool InState(const char* name, int layer = 0) const {
    return animator->GetCurrentAnimatorStateInfo(layer).IsName(name);
  }
};

}  // namespace anim_test
