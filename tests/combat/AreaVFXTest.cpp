// The effect area's look: its particle systems follow the area's radius.
#include <gtest/gtest.h>

#include "combat/AreaVFX.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Runtime.h"

namespace {

class AreaLook : public ::testing::Test {
 protected:
  // The area stays inactive while it is put together, so each test can set radius, growth and
  // duration before switching it on.
  void SetUp() override {
    area = rt.world().CreateObject("Area");
    area->SetActive(false);
    fx = area->AddComponent<AreaVFX>();
    flames = rt.world().CreateObject("Flames", area->transform());
    flames->AddComponent<engine::ParticleSystem>();
    // A listed object without a particle system, there to show that the effect skips it instead of
    // counting it.
    rt.world().CreateObject("NoParticles", area->transform());
    fx->ParticleObjects = {engine::Ref<engine::SceneObject>(flames),
                           engine::Ref<engine::SceneObject>(rt.world().Find("Area/NoParticles"))};
    fx->ScaleMultiplier = {1, 0, 2};
  }
  engine::Vector3 FlamesScale() const { return flames->transform()->localScale(); }

  engine::Runtime rt;
  engine::SceneObject* area = nullptr;
  engine::SceneObject* flames = nullptr;
  AreaVFX* fx = nullptr;
};

// Growth of 1 per second from 1 reaches 3 after two seconds. The limit is checked after a step has
// grown the radius, so it ends slightly above 3; with steps of 0.02 s that is at most 3.02, and
// the extra 0.001 absorbs rounding.
TEST_F(AreaLook, GrowsFromItsMinimumAndStopsOneStepBeyondItsMaximum) {
  fx->MinRadius = 1;
  fx->MaxRadius = 3;
  fx->GrowPerSecond = 1;
  fx->EffectDuration = 0;  // never stops by itself
  area->SetActive(true);
  rt.Step();
  EXPECT_EQ(fx->particleSystems().size(), 1u) << "only objects that carry a system count";
  rt.StepSeconds(2);
  EXPECT_NEAR(fx->currRadius, 3, 0.05f);
  rt.StepSeconds(1);
  // Kept for an exact comparison a second later: once past the maximum, the radius must not change
  // at all.
  const float stopped = fx->currRadius;
  EXPECT_GT(stopped, 3.f);
  EXPECT_LE(stopped, 3.f + 0.021f) << "one physics step beyond the limit at most";
  rt.StepSeconds(1);
  EXPECT_EQ(fx->currRadius, stopped);
  // x and z scale with the radius (z twice as much), y keeps 1 for its 0 multiplier.
  EXPECT_FLOAT_EQ(FlamesScale().x, stopped);
  EXPECT_FLOAT_EQ(FlamesScale().y, 1);
  EXPECT_FLOAT_EQ(FlamesScale().z, 2 * stopped);

  fx->ActivateFX();
  EXPECT_EQ(fx->currRadius, 1) << "a new use starts from the minimum again";
  EXPECT_FLOAT_EQ(FlamesScale().x, 1);
}

// The collider's radius replaces the effect's own growth: 1.5 is taken as soon as the effect
// starts, and a change to 2.5 is picked up while it runs, giving a z scale of 2 * 2.5 = 5.
TEST_F(AreaLook, FollowsTheSampleColliderAndStopsWithItsDuration) {
  auto* sphere = area->AddComponent<engine::SphereCollider>();
  sphere->isTrigger = true;
  sphere->radius = 1.5f;
  fx->SampleCollider.Reset(sphere);
  fx->GrowPerSecond = 10;  // ignored while a collider is sampled
  fx->EffectDuration = 1;
  area->SetActive(true);
  rt.Step();
  fx->StartEffect();
  EXPECT_EQ(fx->currRadius, 1.5f);
  sphere->radius = 2.5f;
  rt.StepSeconds(0.1f);
  EXPECT_EQ(fx->currRadius, 2.5f);
  EXPECT_FLOAT_EQ(FlamesScale().z, 5);
  // Brings the time since the start to 1.3 s, past the duration of 1 s. The collider changes only
  // after that, so a radius still at 2.5 proves that following has ended.
  rt.StepSeconds(1.2f);
  EXPECT_FALSE(fx->IsActive()) << "the effect's duration is over";
  sphere->radius = 4;
  rt.StepSeconds(0.1f);
  EXPECT_EQ(fx->currRadius, 2.5f) << "a stopped effect no longer follows";
}

}  // namespace
