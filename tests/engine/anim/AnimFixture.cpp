/*
 * Builds the small rig and its animator from controller JSON, and owns the call list that tests
 * read.
 */
#include "tests/engine/anim/AnimFixture.h"

#include "engine/anim/Assets.h"

namespace anim_test {

// Created on first use and shared by the whole test program, so SetUp empties it before each test.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

void AnimatorFixture::SetUp() { Calls().clear(); }

engine::Animator* AnimatorFixture::Make(const std::string& controllerJson) {
  actor = world.CreateObject("Actor");
  hips = world.CreateObject("hips", actor->transform())->transform();
  hips->SetLocalPosition({0, 1, 0});
  arm = world.CreateObject("arm", hips)->transform();
  animator = actor->AddComponent<engine::Animator>();
  auto ctl = engine::AnimatorController::FromJson(engine::Json::parse(controllerJson), "fixture");
  animator->SetRuntimeAnimatorController(std::make_shared<engine::PlainController>(ctl));
  return animator;
}

}  // namespace anim_test
