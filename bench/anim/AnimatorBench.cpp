// Evaluating a crowd: 200 grey-box humanoids (23 bones), two layers (locomotion
// blend and an aiming upper body), both hands on IK goals and look-at, per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/object/World.h"

namespace {

class HandsAndHead : public engine::Behaviour, public engine::IAnimatorIKHandler {
 public:
  engine::Vector3 target{0, 1.5f, 5};
  void OnAnimatorIK(int layer) override {
    if (layer != 1) return;
    auto* a = GetComponent<engine::Animator>();
    const engine::Vector3 p = transform()->position();
    a->SetIKPosition(engine::AvatarIKGoal::RightHand, p + engine::Vector3(0.25f, 1.35f, 0.45f));
    a->SetIKPositionWeight(engine::AvatarIKGoal::RightHand, 1);
    a->SetIKPosition(engine::AvatarIKGoal::LeftHand, p + engine::Vector3(0.05f, 1.3f, 0.55f));
    a->SetIKPositionWeight(engine::AvatarIKGoal::LeftHand, 1);
    a->SetIKHintPosition(engine::AvatarIKHint::LeftElbow, p + engine::Vector3(-0.4f, 1.1f, 0.2f));
    a->SetIKHintPositionWeight(engine::AvatarIKHint::LeftElbow, 1);
    a->SetLookAtPosition(p + target);
    a->SetLookAtWeight(1, 0.2f, 1, 0, 0.5f);
  }
};

void BM_Evaluate200Animators(benchmark::State& state) {
  engine::app::Application::SetDataPath(std::getenv("BAYSIDE_DATA") ? std::getenv("BAYSIDE_DATA") : BAYSIDE_DATA_DIR);
  engine::World world;
  auto avatar = engine::Avatar::Load("anim/humanoid.json");
  auto controller = engine::RuntimeAnimatorController::Load("anim/greybox.json");
  std::vector<engine::Animator*> animators;
  for (int i = 0; i < 200; ++i) {
    // The animator sits on the character, the rig ("metarig") below it, as clip paths expect.
    engine::SceneObject* rig = world.CreateObject("Hero");
    avatar->Build(rig->transform());
    rig->transform()->SetPosition({static_cast<float>(i % 20) * 2.0f, 0, static_cast<float>(i / 20) * 2.0f});
    auto* a = rig->AddComponent<engine::Animator>();
    a->SetAvatar(avatar);
    a->SetRuntimeAnimatorController(controller);
    a->SetFloat("Forward", 0.3f + 0.6f * static_cast<float>(i % 7) / 6.0f);
    a->SetBool("Aim", true);
    rig->AddComponent<HandsAndHead>();
    animators.push_back(a);
  }
  for (int i = 0; i < 30; ++i)
    for (auto* a : animators) a->Evaluate(1.0f / 60.0f);  // into the steady state, past the aim blend
  for (auto _ : state) {
    for (auto* a : animators) a->Evaluate(1.0f / 60.0f);
    benchmark::ClobberMemory();
  }
  state.counters["animators"] = 200;
  state.counters["bones"] = avatar->boneCount();
}
BENCHMARK(BM_Evaluate200Animators)->Unit(benchmark::kMillisecond);

}  // namespace
