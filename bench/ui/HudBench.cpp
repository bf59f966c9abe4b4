// A full-screen HUD of 200 widgets at 1280x720 (a scaled canvas of panels,
// icons, bars, labels and buttons in layout groups): the per-frame layout and
// hit-testing of five pointers, and filling the draw batch, headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/common/BenchHud.h"

#include "engine/app/Application.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;
using namespace engine::ui;

struct Hud {
  std::unique_ptr<Runtime> rt;
  bench::BenchHud layout;
  Canvas* canvas = nullptr;
  int widgets = 0;

  Hud() {
    setenv("BAYSIDE_DATA", BAYSIDE_DATA_DIR, 0);
    rt = std::make_unique<Runtime>();
    layout.Build(rt->world());
    canvas = layout.canvas;
    widgets = layout.widgets;
    rt->Step();
  }
};

Hud& TheHud() {
  static Hud hud;
  return hud;
}

void BM_HudLayoutAndHitTesting(benchmark::State& state) {
  Hud& hud = TheHud();
  std::vector<RaycastResult> hits;
  const Vector2 pointers[5] = {{100, 600}, {1200, 650}, {640, 360}, {80, 80}, {1180, 120}};
  size_t found = 0;
  for (auto _ : state) {
    Canvas::ForceUpdateCanvases();
    for (const Vector2& p : pointers) {
      EventSystem::current().RaycastAll(p, hits);
      found += hits.size();
    }
  }
  benchmark::DoNotOptimize(found);
  state.counters["widgets"] = hud.widgets;
}
BENCHMARK(BM_HudLayoutAndHitTesting)->Unit(benchmark::kMicrosecond);

// Arg 0: nothing changed (the canvas keeps its batch); 1: one label counts up
// every frame (that label is laid out and populated again, the batch refilled).
void BM_HudBatchFill(benchmark::State& state) {
  Hud& hud = TheHud();
  Canvas::ForceUpdateCanvases();
  Text* counter = nullptr;
  for (Graphic* g : hud.canvas->graphics())
    if ((counter = dynamic_cast<Text*>(g))) break;
  const bool counting = state.range(0) != 0 && counter;
  int value = 100;
  for (auto _ : state) {
    if (counting) {
      counter->text.assign("Ammo ");
      counter->text += std::to_string(value++ % 1000);
    }
    Canvas::BuildBatches();
  }
  state.counters["drawCalls"] = hud.canvas->batch().drawCallCount();
  state.counters["quads"] = hud.canvas->batch().quadCount();
}
BENCHMARK(BM_HudBatchFill)->Arg(0)->Arg(1)->ArgName("textChanging")->Unit(benchmark::kMicrosecond);

}  // namespace
