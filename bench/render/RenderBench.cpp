// A frame of 2,000 lit boxes with a full-screen HUD of 200 widgets at 1280x720.
// The windowed case needs a display: run it as
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_render
// (the target is 60 frames a second on llvmpipe, the HUD in at most 10 draw calls).
// The headless cases measure the render pass's own work without a GPU.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/common/BenchHud.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderService.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

struct Scene {
  std::unique_ptr<Runtime> rt;
  bench::BenchHud hud;
  std::vector<Transform*> movers;

  explicit Scene(bool windowed, bool withHud = true, int offscreenBoxes = 0) {
    setenv("BAYSIDE_DATA", BAYSIDE_DATA_DIR, 0);
    RuntimeOptions o;
    o.headless = !windowed;
    rt = std::make_unique<Runtime>(o);
    if (auto* d = render::RenderService::Instance()->device()) d->SetVsync(false);
    BuildWorld();
    AddOffscreen(offscreenBoxes);
    if (withHud) hud.Build(rt->world());
    rt->StepFrames(2);
  }

  // Boxes behind the camera, spread over a city's worth of ground, as the
  // streets out of view would be.
  void AddOffscreen(int count) {
    auto mat = render::Material::Create("Standard");
    for (int i = 0; i < count; ++i) {
      SceneObject* box = rt->world().CreateObject("Far Box");
      box->transform()->SetPosition({(i % 150 - 75) * 6.0f, (i / 150 % 3) * 2.0f, -120.0f - (i / 450) * 12.0f});
      box->AddComponent<MeshFilter>()->mesh = render::Mesh::Primitive(render::PrimitiveType::Cube);
      box->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    }
  }

  // Some boxes move every frame, as cars and people do.
  void Move() {
    const float t = static_cast<float>(Time::frameCount());
    for (size_t i = 0; i < movers.size(); ++i)
      movers[i]->SetPosition({(static_cast<float>(i) - 10) * 3, 1, 25 + 10 * std::sin(t * 0.05f + i)});
  }

  void BuildWorld() {
    SceneObject* cam = rt->world().CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 30, -60});
    cam->transform()->SetEulerAngles({30, 0, 0});
    auto* c = cam->AddComponent<Camera>();
    c->farClipPlane = 400;
    SceneObject* sun = rt->world().CreateObject("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->type = LightType::Directional;
    for (int i = 0; i < 2; ++i) {
      SceneObject* lamp = rt->world().CreateObject("Lamp");
      lamp->transform()->SetPosition({i ? 15.f : -15.f, 4, 0});
      auto* l = lamp->AddComponent<Light>();
      l->range = 20;
      l->color = i ? Color(1, 0.6f, 0.3f) : Color(0.4f, 0.6f, 1);
    }
    RenderSettings::fog = true;
    RenderSettings::fogStartDistance = 40;
    RenderSettings::fogEndDistance = 200;
    // 2,000 grey-box crates in a few shared materials, as a city block would have.
    std::vector<render::MaterialPtr> materials;
    for (int m = 0; m < 8; ++m) {
      auto mat = render::Material::Create("Standard");
      mat->SetColor(Color(0.3f + 0.08f * m, 0.5f, 0.9f - 0.08f * m));
      materials.push_back(mat);
    }
    for (int i = 0; i < 2000; ++i) {
      SceneObject* box = rt->world().CreateObject("Box");
      box->transform()->SetPosition({(i % 50 - 25) * 2.0f, (i / 500) * 2.0f, (i / 50 % 10) * 2.0f});
      box->AddComponent<MeshFilter>()->mesh = render::Mesh::Primitive(render::PrimitiveType::Cube);
      box->AddComponent<MeshRenderer>()->SetSharedMaterial(materials[i % 8]);
      if (i % 100 == 0) movers.push_back(box->transform());
    }
  }
};

void Report(benchmark::State& state, const Scene& s) {
  const auto& f = render::RenderService::Instance()->lastFrame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = f.drawCalls;
  state.counters["hudDrawCalls"] = f.uiDrawCalls;
  state.counters["drawItems"] = f.drawItems;
  state.counters["widgets"] = s.hud.widgets;
}

void BM_WindowedFrame2000LitBoxesAndHud(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    return;
  }
  Scene s(true);
  if (!render::RenderService::Instance()->hasWindow()) {
    state.SkipWithError("no window could be opened");
    return;
  }
  for (auto _ : state) s.rt->Step();
  Report(state, s);
}
BENCHMARK(BM_WindowedFrame2000LitBoxesAndHud)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bench scene side by side without and with the sun's shadow map and 8
// spot lights (at the top quality level, which draws both).
void WindowedLighting(benchmark::State& state, bool shadows, bool spots) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    return;
  }
  Scene s(true);
  if (!render::RenderService::Instance()->hasWindow()) {
    state.SkipWithError("no window could be opened");
    return;
  }
  QualitySettings::SetQualityLevel(9);
  if (shadows) Light::Sun()->shadows = LightShadows::Soft;
  if (spots) {
    // Headlights and sirens along the rows of boxes.
    for (int i = 0; i < 8; ++i) {
      SceneObject* o = s.rt->world().CreateObject("Spot");
      o->transform()->SetPosition({(i % 4 - 1.5f) * 20, 8, (i / 4) * 14.0f + 2});
      o->transform()->SetEulerAngles({70, i * 45.0f, 0});
      auto* l = o->AddComponent<Light>();
      l->type = LightType::Spot;
      l->range = 25;
      l->spotAngle = 50;
      l->intensity = 1.5f;
      l->color = i % 2 ? Color(1, 0.9f, 0.6f) : Color(0.6f, 0.7f, 1);
    }
  }
  // The lamps are off in both, so the spot lights are all that differs.
  for (Light* l : Light::All())
    if (l->type == LightType::Point) l->intensity = 0;
  s.rt->StepFrames(2);
  for (auto _ : state) s.rt->Step();
  Report(state, s);
  state.counters["shadowCasters"] = render::RenderService::Instance()->lastFrame().shadowCasters;
}

void BM_WindowedFrame2000LitBoxesAndHudAtUltra(benchmark::State& state) { WindowedLighting(state, false, false); }
BENCHMARK(BM_WindowedFrame2000LitBoxesAndHudAtUltra)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowedFrame2000LitBoxesAndHudAtUltraWithSunShadowAnd8Spots(benchmark::State& state) {
  WindowedLighting(state, true, true);
}
BENCHMARK(BM_WindowedFrame2000LitBoxesAndHudAtUltraWithSunShadowAnd8Spots)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Each apart, to tell which one costs what.
void BM_WindowedFrame2000LitBoxesAndHudAtUltraWithSunShadow(benchmark::State& state) {
  WindowedLighting(state, true, false);
}
BENCHMARK(BM_WindowedFrame2000LitBoxesAndHudAtUltraWithSunShadow)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_WindowedFrame2000LitBoxesAndHudAtUltraWith8Spots(benchmark::State& state) {
  WindowedLighting(state, false, true);
}
BENCHMARK(BM_WindowedFrame2000LitBoxesAndHudAtUltraWith8Spots)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessFrame2000LitBoxesAndHud(benchmark::State& state) {
  Scene s(false);
  for (auto _ : state) s.rt->Step();
  Report(state, s);
}
BENCHMARK(BM_HeadlessFrame2000LitBoxesAndHud)->Unit(benchmark::kMillisecond);

// The two below side by side: the off-screen boxes must cost little beside the visible ones.
void BM_HeadlessFrame2000VisibleBoxes(benchmark::State& state) {
  Scene s(false, false, 0);
  for (auto _ : state) {
    s.Move();
    s.rt->Step();
  }
  Report(state, s);
}
BENCHMARK(BM_HeadlessFrame2000VisibleBoxes)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrame2000VisibleBeside18000OffScreenBoxes(benchmark::State& state) {
  Scene s(false, false, 18000);
  for (auto _ : state) {
    s.Move();
    s.rt->Step();
  }
  Report(state, s);
}
BENCHMARK(BM_HeadlessFrame2000VisibleBeside18000OffScreenBoxes)->Unit(benchmark::kMicrosecond);

void BM_QuadBatchOf200Widgets(benchmark::State& state) {
  render::QuadBatch batch;
  auto atlas = render::Texture::Solid(64, 64, Color::White());
  for (auto _ : state) {
    batch.Clear();
    for (int i = 0; i < 200; ++i)
      batch.AddRect({float(i % 20) * 60, float(i / 20) * 60, 56, 56}, Color::White(), atlas, {0, 0, 0.5f, 0.5f});
    benchmark::DoNotOptimize(batch.vertices().data());
  }
  state.counters["drawCalls"] = batch.drawCallCount();
}
BENCHMARK(BM_QuadBatchOf200Widgets)->Unit(benchmark::kMicrosecond);

}  // namespace
