// Spot cones, the sun's shadow map plan and image effects, headless.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/PostEffect.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderService.h"
#include "engine/render/Shadows.h"
#include "engine/runtime/Runtime.h"

using namespace engine;
using namespace engine::render;

namespace {

// Render and quality settings are static, so SetUp resets them before a test changes them. The
// lights and the camera live in the runtime's world, which lets StepFrames drive them as in a
// running game.
class Lighting : public ::testing::Test {
 protected:
  void SetUp() override {
    RenderSettings::Reset();
    QualitySettings::Reset();
    SceneObject* o = rt.world().CreateObject("Camera");
    o->transform()->SetPosition({0, 2, 0});
    camera = o->AddComponent<Camera>();
    camera->farClipPlane = 500;
  }
  Light* MakeLight(LightType type, const Vector3& at, const Vector3& euler) {
    SceneObject* o = rt.world().CreateObject("Light");
    o->transform()->SetPosition(at);
    o->transform()->SetEulerAngles(euler);
    Light* l = o->AddComponent<Light>();
    l->type = type;
    return l;
  }
  Runtime rt;
  Camera* camera = nullptr;
};

// One point to light and the band its attenuation must fall in. Setting both ends to 0 demands
// exactly zero, which is how the points out of reach are written.
struct SpotCase {
  const char* name;
  Vector3 point;
  float low, high;  // the attenuation expected lies in [low, high]
};

class SpotCone : public Lighting, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(SpotCone, LightFallsOffWithDistanceAndStopsAtTheConesEdge) {
  // 10 m up, pointing straight down, a 40 degree cone reaching 20 m.
  Light* spot = MakeLight(LightType::Spot, {0, 10, 0}, {90, 0, 0});
  spot->range = 20;
  spot->spotAngle = 40;
  const SpotCase& c = GetParam();
  // Straight below, the ground is 10 m away, half the range, and gets a quarter of the light. The
  // last case is 20.5 m down, just past the 20 m range, while the one behind is near enough but on
  // the wrong side.
  const float a = spot->Attenuation(c.point);
  EXPECT_GE(a, c.low);
  EXPECT_LE(a, c.high);
}

// On the ground the cone's edge is 10 tan(20°) = 3.64 m out; it is full from 10 tan(16°) = 2.87 m in.
INSTANTIATE_TEST_SUITE_P(Ground, SpotCone,
                         ::testing::Values(SpotCase{"UnderTheLight", {0, 0, 0}, 0.249f, 0.251f},
                                           SpotCase{"InsideTheCore", {2.5f, 0, 0}, 0.2f, 0.25f},
                                           SpotCase{"InTheRimFade", {3.3f, 0, 0}, 0.01f, 0.2f},
                                           SpotCase{"OutsideTheCone", {3.8f, 0, 0}, 0, 0},
                                           SpotCase{"BehindTheLight", {0, 15, 0}, 0, 0},
                                           SpotCase{"BeyondTheRange", {0, -10.5f, 0}, 0, 0}),
                         [](const ::testing::TestParamInfo<SpotCase>& i) { return std::string(i.param.name); });

TEST_F(Lighting, PointLightsReachAllRoundAndTheSunEverywhere) {
  Light* lamp = MakeLight(LightType::Point, {0, 0, 0}, {0, 0, 0});
  lamp->range = 10;
  EXPECT_NEAR(lamp->Attenuation({5, 0, 0}), 0.25f, 1e-4f);
  EXPECT_NEAR(lamp->Attenuation({0, -5, 0}), 0.25f, 1e-4f);
  EXPECT_EQ(lamp->Attenuation({0, 0, 11}), 0);
  // A directional light has no falloff, so neither its position nor its range matters.
  EXPECT_EQ(MakeLight(LightType::Directional, {}, {50, 0, 0})->Attenuation({100, 0, 0}), 1);
}

TEST_F(Lighting, TheSunsShadowMapIsOnlyPlannedWhenTheLevelTheSunAndItsSettingAllAskForIt) {
  // A scene without a sun is valid input: a null light gives an inactive plan.
  EXPECT_FALSE(PlanSunShadow(*camera, nullptr, QualitySettings::levels()[9]).active);
  Light* sun = MakeLight(LightType::Directional, {}, {50, -30, 0});
  EXPECT_FALSE(PlanSunShadow(*camera, sun, QualitySettings::levels()[9]).active) << "the sun casts none";
  sun->shadows = LightShadows::Soft;
  EXPECT_FALSE(PlanSunShadow(*camera, sun, QualitySettings::levels()[6]).active) << "the lowest preset has none";
  const ShadowPlan plan = PlanSunShadow(*camera, sun, QualitySettings::levels()[9]);
  ASSERT_TRUE(plan.active);
  // Resolution and distance come from the quality level, while softness also follows the light's
  // own setting, as the switch to Hard shows.
  EXPECT_EQ(plan.resolution, QualitySettings::levels()[9].shadowResolution);
  EXPECT_TRUE(plan.soft);
  EXPECT_EQ(plan.distance, QualitySettings::levels()[9].shadowDistance);
  sun->shadows = LightShadows::Hard;
  EXPECT_FALSE(PlanSunShadow(*camera, sun, QualitySettings::levels()[9]).soft);
}

TEST_F(Lighting, TheShadowMapCoversTheCamerasNearRangeAndWhatCastsIntoItFromAbove) {
  Light* sun = MakeLight(LightType::Directional, {}, {50, -30, 0});
  sun->shadows = LightShadows::Soft;
  camera->transform()->SetEulerAngles({15, 40, 0});
  const ShadowPlan plan = PlanSunShadow(*camera, sun, QualitySettings::levels()[9]);
  ASSERT_TRUE(plan.active);
  const Matrix4x4 vp = plan.viewProjection();
  // Divides by w and tests against the cube from -1 to 1, depth included, so a caster cut off by
  // the near side of the map would fail too.
  auto inside = [&](const Vector3& p) {
    const Vector4 c = vp * Vector4(p, 1);
    return std::abs(c.x / c.w) <= 1 && std::abs(c.y / c.w) <= 1 && std::abs(c.z / c.w) <= 1;
  };
  // Points over the whole view out to the shadow distance, and a tower top 60 m above each.
  for (float d : {1.0f, plan.distance * 0.5f, plan.distance * 0.99f})
    for (float vx : {0.0f, 0.5f, 1.0f})
      for (float vy : {0.0f, 0.5f, 1.0f}) {
        // The third component is the distance in front of the camera. Viewport 0, 0.5 and 1 on
        // both axes reach the corners, edges and centre of the view.
        const Vector3 p = camera->ViewportToWorldPoint({vx, vy, d});
        EXPECT_TRUE(inside(p)) << "view point at " << d << " m, viewport " << vx << "," << vy;
        // The plan's direction is the way the light travels, so subtracting it steps back towards
        // the sun.
        EXPECT_TRUE(inside(p - plan.direction * 60.0f)) << "caster above it";
      }
  // Guards against a plan that passes the checks above merely by covering far too much.
  EXPECT_FALSE(inside(camera->ViewportToWorldPoint({0.5f, 0.5f, plan.distance * 3})));
}

// If the map slid by fractions of a texel, shadow edges would shimmer as the camera moves. The
// camera's move here uses uneven numbers, so that unsnapped maps would show a fractional shift.
TEST_F(Lighting, TheShadowMapMovesInWholeTexelsAsTheCameraMoves) {
  Light* sun = MakeLight(LightType::Directional, {}, {50, -30, 0});
  sun->shadows = LightShadows::Soft;
  const ShadowPlan a = PlanSunShadow(*camera, sun, QualitySettings::levels()[9]);
  camera->transform()->SetPosition({0.37f, 2, 1.13f});
  const ShadowPlan b = PlanSunShadow(*camera, sun, QualitySettings::levels()[9]);
  // Equal radii mean equal texel sizes; without that the two positions could not be compared in
  // texels.
  ASSERT_EQ(a.radius, b.radius);
  // A fixed world point lands on the same place within a texel in both maps.
  const Vector4 pa = a.viewProjection() * Vector4(3, 0, 7, 1), pb = b.viewProjection() * Vector4(3, 0, 7, 1);
  // Clip space is 2 wide, so half the difference times the resolution gives texels: with 2048
  // texels, 0.01 would be 10.24. Nothing is divided by w, so this relies on w being 1.
  for (float shift : {(pb.x - pa.x) * 0.5f * a.resolution, (pb.y - pa.y) * 0.5f * a.resolution})
    EXPECT_NEAR(shift, std::round(shift), 0.02f) << "shifted by " << shift << " texels";
}

// Records how often it was asked and for what size. It returns a real material, so a count of zero
// drawn effects cannot be put down to the effect declining. The component keeps ownership; the
// caller gets a plain pointer.
class CountingEffect : public PostEffect {
 public:
  MaterialPtr material = Material::Create("PostEffect/Tint");
  int calls = 0, width = 0, height = 0;
  Material* OnRenderImage(int w, int h) override {
    ++calls;
    width = w;
    height = h;
    return material.get();
  }
};

TEST_F(Lighting, ImageEffectsOnTheCameraAreAskedEveryFrameHeadlessAndDrawNothing) {
  auto* onCamera = camera->gameObject()->AddComponent<CountingEffect>();
  auto* elsewhere = rt.world().CreateObject("Not a camera")->AddComponent<CountingEffect>();
  rt.StepFrames(3);
  EXPECT_EQ(onCamera->calls, 3);
  EXPECT_EQ(onCamera->width, camera->pixelWidth());
  EXPECT_EQ(onCamera->height, camera->pixelHeight());
  // The same component on an object without a camera is not asked.
  EXPECT_EQ(elsewhere->calls, 0);
  EXPECT_EQ(RenderService::Instance()->lastFrame().postEffects, 0);
  onCamera->SetEnabled(false);
  rt.StepFrames(2);
  // The count stays at 3 over two more frames, so a disabled effect is not asked at all.
  EXPECT_EQ(onCamera->calls, 3);
  // Whether the effects are drawn follows the quality level.
  QualitySettings::SetQualityLevel(6);
  EXPECT_FALSE(PostEffect::Supported());
  QualitySettings::SetQualityLevel(9);
  EXPECT_TRUE(PostEffect::Supported());
}

}  // namespace
