// A square kilometre of city: 20,000 static boxes in 100 sectors of 100 m, each
// with its own material as scene data gives them (a palette of eight colours),
// and 200 walking bodies of eight parts each, seen from a street corner. The
// frames are measured headless (the render pass's culling, collection and
// sorting: the CPU cost of the frame's submission) and windowed (the draw
// calls and the whole frame on the device). Windowed cases need a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_render --benchmark_filter=City
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/CullingGrid.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderService.h"
#include "engine/render/StaticBatching.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace {

using namespace engine;

constexpr int SectorsPerSide = 10;
constexpr float SectorSize = 100;
constexpr int BoxesPerSector = 200;
constexpr int Bodies = 200;

struct City {
  std::unique_ptr<Runtime> rt;
  std::vector<SceneObject*> sectors;
  std::vector<Transform*> bodies;
  Camera* camera = nullptr;

  explicit City(bool windowed, bool batched) {
    setenv("BAYSIDE_DATA", BAYSIDE_DATA_DIR, 0);
    RuntimeOptions o;
    o.headless = !windowed;
    rt = std::make_unique<Runtime>(o);
    if (auto* d = render::RenderService::Instance()->device()) d->SetVsync(false);
    World& w = rt->world();
    SceneObject* cam = w.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    // At a corner of the city, above the street, looking over it.
    cam->transform()->SetPosition({-470, 25, -470});
    cam->transform()->SetEulerAngles({12, 45, 0});
    camera = cam->AddComponent<Camera>();
    camera->farClipPlane = 1500;
    SceneObject* sun = w.CreateObject("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->type = LightType::Directional;
    RenderSettings::fog = true;
    RenderSettings::fogStartDistance = 60;
    RenderSettings::fogEndDistance = 400;

    const Color palette[8] = {{0.55f, 0.5f, 0.45f}, {0.6f, 0.6f, 0.62f}, {0.45f, 0.4f, 0.35f}, {0.7f, 0.65f, 0.55f},
                              {0.4f, 0.45f, 0.5f},  {0.65f, 0.55f, 0.5f}, {0.5f, 0.55f, 0.45f}, {0.35f, 0.35f, 0.4f}};
    const auto& cube = render::Mesh::Primitive(render::PrimitiveType::Cube);
    unsigned seed = 7;
    auto rnd = [&] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int s = 0; s < SectorsPerSide * SectorsPerSide; ++s) {
      SceneObject* sector = w.CreateObject("Sector");
      const float x0 = (s % SectorsPerSide - SectorsPerSide / 2) * SectorSize;
      const float z0 = (s / SectorsPerSide - SectorsPerSide / 2) * SectorSize;
      for (int i = 0; i < BoxesPerSector; ++i) {
        SceneObject* box = w.CreateObject("Box", sector->transform());
        const Vector3 size(2 + rnd() * 10, 2 + rnd() * 25, 2 + rnd() * 10);
        box->transform()->SetPosition({x0 + rnd() * SectorSize, size.y / 2, z0 + rnd() * SectorSize});
        box->transform()->SetLocalScale(size);
        box->AddComponent<MeshFilter>()->mesh = cube;
        auto m = render::Material::Create("Standard");
        m->SetColor(palette[(s + i) % 8]);
        box->AddComponent<MeshRenderer>()->SetMaterials({m});
      }
      sectors.push_back(sector);
      // As the city's builder does once a sector's objects are built.
      if (batched) render::StaticBatching::Get().Combine(sector, s);
    }
    // The bodies walk the streets near the camera: eight parts each, each part
    // with its own material as a grey-box body has.
    struct Part {
      render::PrimitiveType shape;
      Vector3 size, offset;
    };
    using P = render::PrimitiveType;
    const Part parts[8] = {{P::Cube, {0.36f, 0.5f, 0.22f}, {0, 1.25f, 0}},   {P::Sphere, {0.25f, 0.25f, 0.25f}, {0, 1.7f, 0}},
                           {P::Capsule, {0.1f, 0.3f, 0.1f}, {-0.25f, 1.2f, 0}}, {P::Capsule, {0.1f, 0.3f, 0.1f}, {0.25f, 1.2f, 0}},
                           {P::Capsule, {0.13f, 0.25f, 0.13f}, {-0.1f, 0.75f, 0}}, {P::Capsule, {0.13f, 0.25f, 0.13f}, {0.1f, 0.75f, 0}},
                           {P::Capsule, {0.11f, 0.22f, 0.11f}, {-0.1f, 0.25f, 0}}, {P::Capsule, {0.11f, 0.22f, 0.11f}, {0.1f, 0.25f, 0}}};
    for (int b = 0; b < Bodies; ++b) {
      SceneObject* body = w.CreateObject("Body");
      for (const Part& p : parts) {
        SceneObject* part = CreatePrimitive(p.shape, palette[(b + 3) % 8], body->transform());
        part->transform()->SetLocalPosition(p.offset);
        part->transform()->SetLocalScale(p.size);
      }
      bodies.push_back(body->transform());
    }
    Walk();
    rt->StepFrames(2);
  }

  // The bodies walk every frame, along the streets in front of the camera.
  void Walk() {
    const float t = static_cast<float>(Time::frameCount()) * 0.02f;
    for (size_t i = 0; i < bodies.size(); ++i) {
      const float lane = static_cast<float>(i % 20), row = static_cast<float>(i / 20);
      bodies[i]->SetPosition({-440 + lane * 4 + std::sin(t + i) * 1.5f, 0, -440 + row * 5 + std::cos(t + i)});
    }
  }

  // The static boxes whose bounds meet the camera's view, within the quality
  // level's draw distance.
  int BoxesInView() const {
    const render::Frustum f = camera->CalculateFrustumPlanes();
    render::CullingGrid::Reach reach;
    reach.eye = camera->transform()->position();
    reach.distance = QualitySettings::current().drawDistance;
    int n = 0;
    for (SceneObject* s : sectors)
      for (Transform* c : s->transform()->children())
        if (auto* r = c->gameObject()->GetComponent<MeshRenderer>();
            r && reach.Meets(r->bounds()) && render::TestPlanesAABB(f, r->bounds()))
          ++n;
    return n;
  }
};

void Report(benchmark::State& state, City& c) {
  const auto& f = render::RenderService::Instance()->lastFrame();
  const int inView = c.BoxesInView() + Bodies * 8;
  state.counters["objectsInView"] = inView;
  state.counters["drawItems"] = f.drawItems;
  state.counters["drawCalls"] = f.drawCalls;
  state.counters["callsPerObject"] = inView ? static_cast<double>(f.drawCalls) / inView : 0;
  state.counters["renderMs"] = f.frameMilliseconds;
}

bool HasDisplay(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  state.SkipWithError("needs a display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
  return false;
}

void CityFrames(benchmark::State& state, bool windowed, bool batched) {
  if (windowed && !HasDisplay(state)) return;
  City c(windowed, batched);
  // The quality level sets the draw distance: Low (300 m) or Ultra (900 m,
  // the whole city in view).
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  if (auto* d = render::RenderService::Instance()->device()) d->SetVsync(false);
  c.rt->StepFrames(2);
  if (windowed && !render::RenderService::Instance()->hasWindow()) {
    state.SkipWithError("no window could be opened");
    return;
  }
  double renderMs = 0;
  const auto builds = render::StaticBatching::Get().buildCount();
  for (auto _ : state) {
    c.Walk();
    c.rt->Step();
    renderMs += render::RenderService::Instance()->lastFrame().frameMilliseconds;
  }
  Report(state, c);
  // Sector builds during the measured frames (none: the batches are built once).
  state.counters["builds"] = static_cast<double>(render::StaticBatching::Get().buildCount() - builds);
  state.counters["renderMs"] = state.iterations() ? renderMs / static_cast<double>(state.iterations()) : 0;
  // BAYSIDE_BENCH_SHOTS=DIR keeps a picture of each windowed case's last frame.
  if (const char* dir = std::getenv("BAYSIDE_BENCH_SHOTS"); windowed && dir && *dir)
    render::CaptureScreenshot(std::string(dir) + "/" + (batched ? "batched-" : "unbatched-") +
                              std::to_string(state.range(0)) + ".png");
}

void BM_CityHeadlessFrameUnbatched(benchmark::State& state) { CityFrames(state, false, false); }
BENCHMARK(BM_CityHeadlessFrameUnbatched)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
void BM_CityHeadlessFrameBatched(benchmark::State& state) { CityFrames(state, false, true); }
BENCHMARK(BM_CityHeadlessFrameBatched)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_CityWindowedFrameUnbatched(benchmark::State& state) { CityFrames(state, true, false); }
BENCHMARK(BM_CityWindowedFrameUnbatched)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_CityWindowedFrameBatched(benchmark::State& state) { CityFrames(state, true, true); }
BENCHMARK(BM_CityWindowedFrameBatched)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
