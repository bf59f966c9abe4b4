// A full-screen HUD of 200 widgets at 1280x720 (a scaled canvas of panels,
// icons, bars, labels and buttons in layout groups): the per-frame layout and
// hit-testing of five pointers, and filling the draw batch, headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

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
  Canvas* canvas = nullptr;
  int widgets = 0;

  RectTransform* Add(const std::string& name, Transform* parent, Vector2 aMin, Vector2 aMax, Vector2 pos,
                     Vector2 size) {
    SceneObject* o = rt->world().CreateObject(name, parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = aMin;
    r->anchorMax = aMax;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    ++widgets;
    return r;
  }

  Hud() {
    setenv("BAYSIDE_DATA", BAYSIDE_DATA_DIR, 0);
    rt = std::make_unique<Runtime>();
    SceneObject* root = rt->world().CreateObject("Canvas");
    root->AddComponent<RectTransform>();
    canvas = root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
    // Four panels of 50 widgets: a grid of icon buttons with labels, and bars in a column.
    const Vector2 corners[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int p = 0; p < 4; ++p) {
      RectTransform* panel = Add("Panel" + std::to_string(p), root->transform(), corners[p], corners[p],
                                 {corners[p].x ? -450.f : 450.f, corners[p].y ? -250.f : 250.f}, {860, 460});
      panel->gameObject()->AddComponent<Image>()->color = {0, 0, 0, 0.5f};
      auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
      grid->cellSize = {130, 70};
      grid->spacing = {8, 8};
      grid->padding = {10, 10, 10, 10};
      while (widgets < (p + 1) * 50 - 1) {
        RectTransform* cell = Add("Cell", panel->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
        cell->gameObject()->AddComponent<Image>()->sprite = Sprites::Find("UISprite");
        cell->gameObject()->AddComponent<Button>();
        RectTransform* label = Add("Label", cell->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        auto* t = label->gameObject()->AddComponent<Text>();
        t->text = widgets % 3 ? "生命 100" : "Ammo 30";
        t->fontSize = 24;
        t->alignment = TextAnchor::MiddleCenter;
        t->raycastTarget = false;
      }
    }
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

void BM_HudBatchFill(benchmark::State& state) {
  Hud& hud = TheHud();
  Canvas::ForceUpdateCanvases();
  for (auto _ : state) Canvas::BuildBatches();
  state.counters["drawCalls"] = hud.canvas->batch().drawCallCount();
  state.counters["quads"] = hud.canvas->batch().quadCount();
}
BENCHMARK(BM_HudBatchFill)->Unit(benchmark::kMicrosecond);

}  // namespace
