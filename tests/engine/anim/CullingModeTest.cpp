// Animators off screen evaluate as their culling mode says; the walk clip's
// root motion (1.5 m a second) shows how much time each one was given.
#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Runtime.h"
#include "tests/engine/anim/AnimFixture.h"

namespace anim_test {
namespace {

const char* kWalk =
    R"({ "layers": [ { "name": "Base", "states": [ { "name": "Walk", "clip": "anim/test/walk.json" } ] } ] })";

class Counter : public engine::Behaviour, public engine::IAnimatorMoveHandler {
 public:
  int calls = 0;
  void OnAnimatorMove() override {
    ++calls;
    GetComponent<engine::Animator>()->ApplyBuiltinRootMotion();
  }
};

struct Walker {
  engine::Transform* t;
  Counter* moves;
};

class CullingMode : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* cam = rt.world().CreateObject("Camera");
    cam->AddComponent<engine::Camera>()->farClipPlane = 100;
  }
  // A walker with a body to be seen by, at z (the camera looks along +z from the origin).
  Walker Make(engine::AnimatorCullingMode mode, float z, bool withBody = true) {
    auto* o = rt.world().CreateObject("Walker");
    o->transform()->SetPosition({0, 0, z});
    if (withBody)
      engine::CreatePrimitive(engine::render::PrimitiveType::Capsule, engine::Color::White(), o->transform());
    auto* a = o->AddComponent<engine::Animator>();
    a->cullingMode = mode;
    a->SetRuntimeAnimatorController(std::make_shared<engine::PlainController>(
        engine::AnimatorController::FromJson(engine::Json::parse(kWalk), "fixture")));
    return {o->transform(), o->AddComponent<Counter>()};
  }
  engine::Runtime rt;
};

struct Case {
  const char* name;
  engine::AnimatorCullingMode mode;
  float z;  // in front of the camera (seen) or behind it
  bool withBody;
  float metres;     // walked in 60 frames at 1.5 m/s
  int evaluations;  // of the 60 frames
};

class CullingModes : public CullingMode, public ::testing::WithParamInterface<Case> {};

TEST_P(CullingModes, OffScreenAnimatorsGetTheirTimeAsTheirModeSays) {
  const Case& c = GetParam();
  Walker w = Make(c.mode, c.z, c.withBody);
  rt.StepFrames(2);  // the first frame has no rendered visibility yet
  const float start = w.t->position().z;
  const int before = w.moves->calls;
  rt.StepFrames(60);
  EXPECT_NEAR(w.t->position().z - start, c.metres, 0.12f);
  EXPECT_NEAR(w.moves->calls - before, c.evaluations, 1);
}

using M = engine::AnimatorCullingMode;
INSTANTIATE_TEST_SUITE_P(Modes, CullingModes,
                         ::testing::Values(Case{"SeenAlwaysAnimate", M::AlwaysAnimate, 10, true, 1.5f, 60},
                                           Case{"SeenCullCompletely", M::CullCompletely, 10, true, 1.5f, 60},
                                           Case{"OffScreenAlwaysAnimate", M::AlwaysAnimate, -10, true, 1.5f, 60},
                                           Case{"OffScreenCullUpdateTransforms", M::CullUpdateTransforms, -10, true,
                                                1.5f, 60 / engine::anim::AnimationSystem::OffscreenInterval},
                                           Case{"OffScreenCullCompletely", M::CullCompletely, -10, true, 0, 0},
                                           Case{"NoBodyCountsAsSeen", M::CullCompletely, -10, false, 1.5f, 60}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST_F(CullingMode, ABodyComingIntoViewCatchesUpTheTimeSavedUp) {
  Walker w = Make(M::CullUpdateTransforms, -10);
  rt.StepFrames(2);
  const float start = w.t->position().z;
  rt.StepFrames(30);
  // Turned round: seen from the next rendered frame on, evaluated every frame again.
  engine::Camera::allCameras()[0]->transform()->SetEulerAngles({0, 180, 0});
  rt.StepFrames(2);
  const int calls = w.moves->calls;
  rt.StepFrames(28);
  EXPECT_EQ(w.moves->calls - calls, 28);
  EXPECT_NEAR(w.t->position().z - start, 1.5f, 0.12f);
}

}  // namespace
}  // namespace anim_test
