/*
 * Checks UI effects by stepping frames and reading back an image's sprite or material, the log or
 * an object's rotation. Components go on an inactive object, get their fields and are then
 * activated, so that their hooks run on complete data. The gif tests record one sprite name a
 * frame and fold the list into runs to compare durations. Some tests set the time scale to 0 to
 * tell effects on real time from the rotation, which follows game time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/front/GifAnimator.h"
#include "core/front/UISpriteColorBase.h"
#include "engine/object/World.h"
#include "engine/render/Material.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "tests/testing/Testing.h"

namespace {

using engine::ui::Sprites;

class UIAnimations : public ::testing::Test {
 protected:
  // The time scale is set through a static call and would stay at 0 for the next test if a paused
  // test did not have it put back.
  ~UIAnimations() override { engine::Time::SetTimeScale(1); }
  // An object made inactive so that fields are set before its hooks run.
  engine::SceneObject* Object(const char* name) {
    engine::SceneObject* o = rt.world().CreateObject(name);
    o->SetActive(false);
    return o;
  }
  engine::Runtime rt;
  testing_support::LogCapture log;
};

TEST_F(UIAnimations, AShineWithoutAGraphicWarnsAndStaysOff) {
  engine::SceneObject* o = Object("Plain");
  auto* shine = o->AddComponent<UIColorShine>();
  shine->m_Shader = "UI/Shine";
  o->SetActive(true);
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "'UIColorShine' without UISpriteRenderer, disabled."));
  EXPECT_FALSE(shine->enabled());
}

struct ShaderCase {
  const char* shader;
  const char* warning;
  std::string name;
};

class ShineShader : public UIAnimations, public ::testing::WithParamInterface<ShaderCase> {};

TEST_P(ShineShader, AShaderMissingOrUnknownLeavesThePictureAsItWas) {
  engine::SceneObject* o = Object("Picture");
  auto* image = o->AddComponent<engine::ui::Image>();
  auto* shine = o->AddComponent<UIColorShine>();
  shine->m_Shader = GetParam().shader;
  o->SetActive(true);
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, GetParam().warning)) << GetParam().warning;
  EXPECT_FALSE(shine->enabled());
  EXPECT_EQ(image->materialInstance(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Shaders, ShineShader,
    ::testing::Values(ShaderCase{"", "Failed to load 'Shader', UIColorShine disabled.", "None"},
                      ShaderCase{"UI/Sparkle", "Shader 'Shader' not supported, UIColorShine disabled.", "Unknown"}),
    [](const auto& info) { return info.param.name; });

// The colour, texture offset and scale and PixelSnap of the custom material must reappear on the
// shine's own one. Disabling then leaves null, not the custom material that was there before.
TEST_F(UIAnimations, TheShineKeepsThePicturesLookSetsItsBandAndGivesTheDefaultBack) {
  engine::SceneObject* o = Object("Picture");
  auto* image = o->AddComponent<engine::ui::Image>();
  auto old = engine::render::Material::Create("UI/Default");
  old->SetColor(engine::Color(0.5f, 0.25f, 1, 1));
  old->SetMainTextureOffset({0.25f, 0.5f});
  old->SetMainTextureScale({2, 3});
  old->SetFloat("PixelSnap", 1);
  image->SetMaterialInstance(old);
  auto* shine = o->AddComponent<UIColorShine>();
  shine->m_Shader = "UI/Shine";
  shine->shinePositon = 0.4f;
  o->SetActive(true);
  ASSERT_TRUE(shine->enabled());
  engine::render::Material* m = image->materialInstance();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m, old.get());
  EXPECT_EQ(m->shader()->name(), "UI/Shine");
  EXPECT_EQ(m->name, "UISprite/UIColorShine");
  EXPECT_EQ(m->color(), engine::Color(0.5f, 0.25f, 1, 1));
  EXPECT_EQ(m->mainTextureOffset(), engine::Vector2(0.25f, 0.5f));
  EXPECT_EQ(m->mainTextureScale(), engine::Vector2(2, 3));
  EXPECT_EQ(m->GetFloat("PixelSnap"), 1);
  // The band values are read after a frame. The expected width and gain are the component's own
  // defaults, as the test sets only the position.
  rt.Step();
  EXPECT_FLOAT_EQ(m->GetFloat("_ShineLocation"), 0.4f);
  EXPECT_FLOAT_EQ(m->GetFloat("_ShineWidth"), 0.01f);
  EXPECT_FLOAT_EQ(m->GetFloat("_EmissionGain"), 0.3f);
  shine->SetEnabled(false);
  EXPECT_EQ(image->materialInstance(), nullptr) << "back to the default UI material";
}

// The curve returns its own input between 0 and 2, so t and the shine position agree: 0.5 seconds
// at speed 2 gives 1. At 60 frames a second one frame adds 0.033, so the tolerance is tighter than
// a single frame.
TEST_F(UIAnimations, TheShineSweepsOnRealTimeWhilePaused) {
  engine::SceneObject* o = Object("Picture");
  o->AddComponent<engine::ui::Image>();
  auto* shine = o->AddComponent<UIColorShine>();
  shine->m_Shader = "UI/Shine";
  auto* sweep = o->AddComponent<ShineAnimation>();
  sweep->speed = 2;
  sweep->animCurve = engine::AnimationCurve::Linear(0, 0, 2, 2);
  o->SetActive(true);
  engine::Time::SetTimeScale(0);
  rt.StepSeconds(0.5f);
  EXPECT_NEAR(sweep->t, 1, 0.02) << "speed 2: curve time 1 after half a second";
  EXPECT_NEAR(shine->shinePositon, 1, 0.02);
}

// Which sprite the picture showed, frame after frame.
std::vector<std::string> Shown(engine::Runtime& rt, engine::ui::Image* image, int frames) {
  std::vector<std::string> seen;
  for (int i = 0; i < frames; ++i) {
    rt.Step();
    seen.push_back(image->sprite ? image->sprite->name : "-");
  }
  return seen;
}

// Runs of the same sprite: {name, frames}.
std::vector<std::pair<std::string, int>> Runs(const std::vector<std::string>& seen) {
  // Knob, Knob, Checkmark becomes {Knob, 2}, {Checkmark, 1}. The test for empty has to come first,
  // since back() on an empty vector is undefined.
  std::vector<std::pair<std::string, int>> runs;
  for (const auto& s : seen) {
    if (runs.empty() || runs.back().first != s)
      runs.emplace_back(s, 1);
    else
      ++runs.back().second;
  }
  return runs;
}

class Gif : public UIAnimations {
 protected:
  // Takes at most three delays, one for each sprite name below; an empty list gives a gif without
  // frames.
  engine::ui::Image* Build(std::vector<float> delays) {
    engine::SceneObject* o = Object("Gif");
    image = o->AddComponent<engine::ui::Image>();
    gif = o->AddComponent<GifAnimator>();
    gif->m_TargetImage = image;
    const char* names[] = {"Knob", "Checkmark", "UISprite"};
    for (size_t i = 0; i < delays.size(); ++i) gif->m_Images.push_back({Sprites::Find(names[i]), delays[i]});
    o->SetActive(true);
    return image;
  }
  engine::ui::Image* image = nullptr;
  GifAnimator* gif = nullptr;
};

// The first and last runs are left out because the window of 60 frames may cut them short. With
// the tolerance of 1.5, whole-frame counts of 5 to 7 and of 12 to 14 pass.
TEST_F(Gif, FramesAlternateOnRealTimeWhilePaused) {
  Build({0.1f, 0.2f});
  engine::Time::SetTimeScale(0);
  const auto runs = Runs(Shown(rt, image, 60));
  ASSERT_GE(runs.size(), 4u);
  for (size_t i = 0; i + 1 < runs.size(); ++i) {
    EXPECT_EQ(runs[i].first, i % 2 == 0 ? "Knob" : "Checkmark") << i;
    if (i == 0) continue;  // the first run began before the count
    // At 60 frames a second, about 6 and 12 frames (the second also holds the frame's pause before the restart).
    EXPECT_NEAR(runs[i].second, i % 2 == 0 ? 6 : 13, 1.5) << i;
  }
}

TEST_F(Gif, FramesOfNoDelayShowOneFrameEachAndNeverHang) {
  Build({0, 0, 0});
  const auto runs = Runs(Shown(rt, image, 13));
  // Each frame for one frame, the last also for the pause before starting again.
  const std::vector<std::pair<std::string, int>> cycle = {{"Knob", 1}, {"Checkmark", 1}, {"UISprite", 2}};
  ASSERT_GE(runs.size(), 6u);
  // The window may open anywhere in the cycle, so the second run fixes the phase. If that is
  // Checkmark, the search stops at 1 and the runs are compared with entries 1, 2, 0, 1 and so on.
  // The first and last runs may be partial and are skipped.
  size_t at = 0;
  while (at < cycle.size() && cycle[at].first != runs[1].first) ++at;
  ASSERT_LT(at, cycle.size());
  for (size_t i = 1; i + 1 < runs.size(); ++i, ++at) EXPECT_EQ(runs[i], cycle[at % cycle.size()]) << i;
}

TEST_F(Gif, NoFramesOnlyWaitsAndStoppingStopsIt) {
  Build({});
  rt.StepFrames(5);
  EXPECT_EQ(image->sprite, nullptr);
  gif->m_Images.push_back({Sprites::Find("Knob"), 0.1f});
  // Disabled before another frame can run, so the newly added picture must stay hidden until the
  // component is enabled again, when one step is enough.
  gif->SetEnabled(false);
  rt.StepFrames(5);
  EXPECT_EQ(image->sprite, nullptr) << "disabled, it shows nothing new";
  gif->SetEnabled(true);
  rt.Step();
  ASSERT_NE(image->sprite, nullptr);
  EXPECT_EQ(image->sprite->name, "Knob");
}

TEST_F(UIAnimations, RotateTurnsAHundredDegreesASecondOfGameTimeAndStopsWhilePaused) {
  engine::SceneObject* o = Object("Spinner");
  o->transform()->SetEulerAngles({0, 10, 0});
  o->AddComponent<Rotate>();
  o->SetActive(true);
  rt.Step();
  // Measured after a first frame, from a little over 10 degrees; adding 100 stays below 360, so
  // the difference is not spoilt by wrapping.
  const float start = o->transform()->eulerAngles().y;
  rt.StepSeconds(1);
  EXPECT_NEAR(o->transform()->eulerAngles().y - start, 100, 0.5);
  engine::Time::SetTimeScale(0);
  const float paused = o->transform()->eulerAngles().y;
  rt.StepSeconds(1);
  EXPECT_NEAR(o->transform()->eulerAngles().y, paused, 1e-3);
}

}  // namespace
