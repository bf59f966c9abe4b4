/*
 * Checks the visual effects through what they change around them: particles playing, objects
 * switched on, pooled items in use, and the camera and fog settings. Objects whose components read
 * their fields on activation are built inactive, filled in and only then switched on. Timed
 * behaviour is checked just before and just after the expected moment by stepping the Runtime. The
 * time scale, the render settings and the stored profile are shared beyond a single object, so the
 * fixtures set what they depend on before a test body runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/BaseFX.h"
#include "core/BaseProfile.h"
#include "core/HitEffects.h"
#include "core/ParticleHelpers.h"
#include "core/PoolManager.h"
#include "core/UnderwaterEffect.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/CaseName.h"

namespace {

using Game::Character::Extras::BloodHitEffect;
using Game::Character::Extras::SparksHitEffect;
using Game::GlobalComponent::UnderwaterEffect;

// One duration setup with the moment the effect should end when it is started at 0 s and again at
// 3 s.
struct TimingCase {
  const char* name;
  float duration;
  bool stackable;
  float stopsAt;  // seconds after the first start; 0: never by itself
};

class EffectTiming : public ::testing::TestWithParam<TimingCase> {
 protected:
  // The time scale is global, so it is set here rather than taken over from whatever ran before.
  void SetUp() override { engine::Time::SetTimeScale(1); }
  engine::Runtime rt;
};

TEST_P(EffectTiming, ARestartAfterThreeSecondsMovesOrExtendsTheStop) {
  const TimingCase& c = GetParam();
  engine::SceneObject* o = rt.world().CreateObject("Buff");
  // Kept inactive while it is being filled in, so the effect first wakes with its particle list,
  // duration and stacking already set.
  o->SetActive(false);
  auto* fx = o->AddComponent<BaseParticlesVFX>();
  auto* ps = rt.world().CreateObject("Sparkles", o->transform())->AddComponent<engine::ParticleSystem>();
  // Without this the system could play on its own, and the check after StartEffect would prove
  // nothing.
  ps->playOnAwake = false;
  fx->ParticleEffects.emplace_back(ps);
  fx->EffectDuration = c.duration;
  fx->StackableDuration = c.stackable;
  o->SetActive(true);
  rt.Step();
  const double t0 = engine::Time::time();
  fx->StartEffect();
  EXPECT_TRUE(ps->isPlaying());
  rt.StepSeconds(3.f);
  fx->StartEffect();
  // Stepping runs in whole frames, so the wait is worked out from the time that really passed. For
  // a stop at 8 s with about 3 s gone, 5 s remain: the effect is checked 0.1 s before that and 0.1
  // s after. Effects that never stop are watched for 30 s instead.
  const double wait = (c.stopsAt > 0 ? c.stopsAt : 30.f) - (engine::Time::time() - t0);
  rt.StepSeconds(static_cast<float>(wait) - 0.1f);
  EXPECT_TRUE(fx->IsActive());
  rt.StepSeconds(0.2f);
  EXPECT_EQ(fx->IsActive(), c.stopsAt == 0);
  EXPECT_EQ(ps->isEmitting(), c.stopsAt == 0);
}

// With a duration of 5 s, a plain restart at 3 s counts afresh and ends at 3 + 5 = 8 s, while a
// stacked one adds to the running time and ends at 5 + 5 = 10 s. A duration of 0 means no end, and
// stacking does not change that.
INSTANTIATE_TEST_SUITE_P(Cases, EffectTiming,
                         ::testing::Values(TimingCase{"Restarted", 5, false, 8}, TimingCase{"Stacked", 5, true, 10},
                                           TimingCase{"NoDuration", 0, false, 0},
                                           TimingCase{"NoDurationStacked", 0, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneObjectsEffect, SwitchesItsObjectsWithTheEffect) {
  engine::Runtime rt;
  auto* fx = rt.world().CreateObject("Shield")->AddComponent<BaseSceneObjectsVFX>();
  engine::SceneObject* bubble = rt.world().CreateObject("Bubble");
  bubble->SetActive(false);
  fx->SceneObjects.emplace_back(bubble);
  fx->EffectDuration = 1;
  fx->StartEffect();
  EXPECT_TRUE(bubble->activeSelf());
  rt.StepSeconds(1.2f);
  EXPECT_FALSE(fx->IsActive());
  EXPECT_FALSE(bubble->activeSelf());
  // Once the effect has ended the remaining time is exactly 0; it does not run on below zero.
  EXPECT_EQ(fx->TimeToStop(), 0.f);
}

// Provides a pool and one instance each of the blood and spark effects, made from their registered
// templates. The pool comes first because blood decals are taken from it.
class HitBursts : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.world().CreateObject("Pool")->AddComponent<PoolManager>();
    blood = engine::Instantiate(engine::Templates::Get("BloodHitEffect"))->GetComponent<BloodHitEffect>();
    sparks = engine::Instantiate(engine::Templates::Get("SparksHitEffect"))->GetComponent<SparksHitEffect>();
  }
  // Adds up the live particles of all emitters of an effect, so a test need not know which emitter
  // took part in the burst.
  static int Particles(const BaseHitEffect* e) {
    int n = 0;
    for (auto& em : e->emmiters) n += em->particleCount();
    return n;
  }
  engine::Runtime rt;
  BloodHitEffect* blood = nullptr;
  SparksHitEffect* sparks = nullptr;
};

TEST_F(HitBursts, EachBurstsItsEmittersAtTheHit) {
  ASSERT_EQ(BloodHitEffect::Instance(), blood);
  ASSERT_EQ(SparksHitEffect::Instance(), sparks);
  ASSERT_FALSE(blood->emmiters.empty());
  ASSERT_FALSE(sparks->emmiters.empty());
  // Emit moves the effect's own object to the hit and bursts there. The results are read without
  // stepping a frame, so both happen within the call.
  blood->Emit({1, 1, 1});
  EXPECT_EQ(blood->transform()->position(), engine::Vector3(1, 1, 1));
  EXPECT_GT(Particles(blood), 0);
  // The two effects share a base class but keep separate emitters and instances: a blood hit
  // leaves the sparks alone.
  EXPECT_EQ(Particles(sparks), 0);
  sparks->Emit({2, 0, 2});
  EXPECT_EQ(sparks->transform()->position(), engine::Vector3(2, 0, 2));
  EXPECT_GT(Particles(sparks), 0);
}

TEST_F(HitBursts, BloodWithDecalTemplatesTakesOneFromThePoolForFiveSecondsInstead) {
  engine::SceneObject* decal =
      engine::Templates::Register("TestBloodDecal", engine::Json::parse(R"({ "name": "TestBloodDecal" })"));
  // A single decal template is enough to switch the effect from particle bursts to pooled decals,
  // so the particle count below must stay at 0.
  blood->BloodSFXPrefabs.emplace_back(decal);
  blood->Emit({4, 0, 0});
  EXPECT_EQ(Particles(blood), 0);
  // The pool is looked up under the template's name, and only after Emit has asked for a decal.
  const auto* pool = PoolManager::Instance()->FindPool("TestBloodDecal");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->ItemsInUse, 1);
  // The item is handed back by time alone: still in use at 4.9 s, returned by 5.1 s.
  rt.StepSeconds(4.9f);
  EXPECT_EQ(pool->ItemsInUse, 1);
  rt.StepSeconds(0.2f);
  EXPECT_EQ(pool->ItemsInUse, 0);
}

// The timeline from activation: emission holds until 1 s, falls to nothing by 2 s, and the object
// switches itself off at 3 s. The steps below look at 0.9, 1.5, 2.1 and 3.1 s.
TEST(LegacyEmitterHelpers, FadeAfterTheDelayAndSwitchOffOnTime) {
  engine::Runtime rt;
  engine::SceneObject* smoke = rt.world().CreateObject("Smoke");
  smoke->SetActive(false);
  auto* emitter = smoke->AddComponent<engine::ParticleEmitter>();
  emitter->minEmission = 10;
  emitter->maxEmission = 20;
  auto* fade = smoke->AddComponent<Game::Particles::FadeOutParticles>();
  fade->DelayBeforeFade = 1;
  fade->StartedFadeProgress = 1;
  auto* off = smoke->AddComponent<Game::Particles::DelayedDisableObject>();
  off->Delay = 3;
  smoke->SetActive(true);
  rt.StepSeconds(0.9f);
  EXPECT_FLOAT_EQ(emitter->maxEmission, 20);
  rt.StepSeconds(0.6f);  // half a second into the fade
  // Halfway through the fade both bounds are halved, 20 to 10 and 10 to 5. The tolerance covers
  // the frame on which the fade happens to begin.
  EXPECT_NEAR(emitter->maxEmission, 10, 1.f);
  EXPECT_NEAR(emitter->minEmission, 5, 0.5f);
  EXPECT_TRUE(emitter->emit);
  rt.StepSeconds(0.6f);
  EXPECT_FALSE(emitter->emit);
  rt.StepSeconds(1.f);
  EXPECT_FALSE(smoke->activeSelf());
  // Switched on again, it starts over from the emissions it had at first.
  smoke->SetActive(true);
  // No frame is stepped after the activation, so switching the object on must itself undo the
  // fade.
  EXPECT_TRUE(emitter->emit);
  EXPECT_FLOAT_EQ(emitter->minEmission, 10);
  EXPECT_FLOAT_EQ(emitter->maxEmission, 20);

  engine::SceneObject* steam = rt.world().CreateObject("Steam");
  auto* e2 = steam->AddComponent<engine::ParticleEmitter>();
  // Switched off before EmitOnEnable is added, so that component is first enabled by the
  // SetActive(true) below. The emitter is turned off by hand in between, so finding it on can only
  // come from that enabling.
  steam->SetActive(false);
  steam->AddComponent<Game::Particles::EmitOnEnable>();
  e2->emit = false;
  steam->SetActive(true);
  EXPECT_TRUE(e2->emit);
  steam->SetActive(false);
  EXPECT_FALSE(e2->emit);
}

// A scene with its own fog, a tagged main camera and an underwater effect. The temporary
// preferences are declared before the runtime, so they are there first and, as members are
// destroyed in reverse order, outlive it.
class Underwater : public ::testing::Test {
 protected:
  void SetUp() override {
    // The High preset with a 400 m far clip: its fog starts at 100 m and ends at 400.
    BaseProfile::StoreValue(8, "QualityLevel");
    BaseProfile::StoreValue(400, "FarClipPlane");
    engine::RenderSettings::Reset();
    engine::RenderSettings::fog = true;
    engine::RenderSettings::fogColor = {0.7f, 0.8f, 0.9f, 1};
    engine::RenderSettings::fogStartDistance = 60;
    engine::RenderSettings::fogEndDistance = 220;
    engine::SceneObject* camObject = rt.world().CreateObject("GameCamera");
    camObject->SetTag("MainCamera");
    camera = camObject->AddComponent<engine::Camera>();
    // Deliberately different from the stored 400, so a test can tell whether anything has written
    // the stored distance into the camera.
    camera->farClipPlane = 600;
    engine::SceneObject* o = rt.world().CreateObject("Underwater");
    o->SetActive(false);
    effect = o->AddComponent<UnderwaterEffect>();
    effect->FogColor = {0.05f, 0.25f, 0.35f, 1};
    effect->FogStartDistance = 16;
    o->SetActive(true);
    rt.Step();
  }
  // The render settings are static, so this scene's fog would otherwise carry over into later
  // tests.
  void TearDown() override { engine::RenderSettings::Reset(); }
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  engine::Camera* camera = nullptr;
  UnderwaterEffect* effect = nullptr;
};

TEST_F(Underwater, TheCamerasFarClipIsLeftToTheGraphicSettings) {
  EXPECT_EQ(UnderwaterEffect::Instance(), effect);
  // The fixture never assigns this reference; the effect has to find the camera by itself.
  EXPECT_EQ(effect->gameCamera.Get(), camera);
  rt.StepSeconds(2.5f);
  EXPECT_FLOAT_EQ(camera->farClipPlane, 600);
}

class UnderwaterDepth : public Underwater, public ::testing::WithParamInterface<float> {};

TEST_P(UnderwaterDepth, TheLookStartsATenthBelowTheSurfaceAndTheSceneFogComesBack) {
  const float below = GetParam();
  // The surface is at a height of 2. At 0.05 below it the camera is at 1.95 and still counts as
  // dry; at 0.2 below it is at 1.8 and under water.
  const bool under = below > 0.1f;
  camera->transform()->SetPosition({0, 2.f - below, 0});
  // The value passed is the height of the water surface in the world, not the distance of the
  // camera below it.
  effect->SetDepth(2.f);
  rt.Step();
  EXPECT_EQ(effect->effectEnabled, under);
  EXPECT_EQ(camera->clearFlags, under ? engine::CameraClearFlags::SolidColor : engine::CameraClearFlags::Skybox);
  EXPECT_EQ(engine::RenderSettings::fogColor, under ? effect->FogColor : engine::Color(0.7f, 0.8f, 0.9f, 1));
  // Under water the fog ends at the effect's FogStartDistance of 16 and begins at a quarter of it,
  // 4.
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogEndDistance, under ? 16 : 220);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogStartDistance, under ? 4 : 60);
  EXPECT_TRUE(engine::RenderSettings::fog);
  if (under) {
    EXPECT_EQ(camera->backgroundColor, effect->FogColor);
  }

  // Surfacing: the sensor stops reporting, the scene's colours come back and
  // the fog is the quality preset's again.
  camera->transform()->SetPosition({0, 3, 0});
  rt.Step();
  EXPECT_FALSE(effect->effectEnabled);
  EXPECT_EQ(effect->depth, UnderwaterEffect::NoSurface);
  EXPECT_EQ(camera->clearFlags, engine::CameraClearFlags::Skybox);
  EXPECT_EQ(engine::RenderSettings::fogColor, engine::Color(0.7f, 0.8f, 0.9f, 1));
  EXPECT_TRUE(engine::RenderSettings::fog);
  // Only a camera that was under water gets the preset's distances on surfacing. One that stayed
  // dry never had its fog taken over and keeps the scene's own 60 and 220.
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogEndDistance, under ? 400 : 220);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogStartDistance, under ? 100 : 60);
}

TEST_F(Underwater, SurfacingUnderTheLowPresetLeavesNoFog) {
  // Stored after the effect was set up with level 8, so the preset in force later has to be the
  // one that decides about the fog.
  BaseProfile::StoreValue(6, "QualityLevel");
  camera->transform()->SetPosition({0, 1.5f, 0});
  effect->SetDepth(2.f);
  rt.Step();
  ASSERT_TRUE(effect->effectEnabled);
  camera->transform()->SetPosition({0, 3, 0});
  rt.Step();
  EXPECT_FALSE(engine::RenderSettings::fog);
}

INSTANTIATE_TEST_SUITE_P(Depths, UnderwaterDepth, ::testing::Values(0.05f, 0.2f),
                         [](const auto& info) { return testing_support::CaseName("Below", info.param); });

// One reported surface serves for as long as the camera stays under it. Rising above it clears the
// report, so diving to the same height again needs a new SetDepth before the look returns.
TEST_F(Underwater, AnUnreportedFrameCountsAsDry) {
  camera->transform()->SetPosition({0, 1, 0});
  effect->SetDepth(2.f);
  rt.Step();
  ASSERT_TRUE(effect->effectEnabled);
  rt.Step();  // still below, still reported: the depth is kept while under
  EXPECT_TRUE(effect->effectEnabled);
  camera->transform()->SetPosition({0, 2.5f, 0});
  rt.Step();
  camera->transform()->SetPosition({0, 1, 0});
  rt.Step();  // the surface was forgotten when the camera came up
  EXPECT_FALSE(effect->effectEnabled);
}

}  // namespace
