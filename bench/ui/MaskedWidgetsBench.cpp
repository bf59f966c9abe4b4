// A round minimap under a shape mask, a scroll list sized by its rows, and
// labels in their own fonts with outlines and shadows: one frame's layout and
// batch fill, with the heap allocations it makes (none in a steady frame).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/common/AllocationCounter.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;
using namespace engine::ui;

// A canvas with the round map on the left and the scroll list on the right. Nothing in it changes
// after the constructor, so each measured frame meets the same widgets.
struct Screen {
  std::unique_ptr<Runtime> rt;
  Canvas* canvas = nullptr;

  RectTransform* Rect(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    auto* r = rt->world().CreateObject(name, parent)->AddComponent<RectTransform>();
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
  }

  Screen() {
    setenv("BAYSIDE_DATA", BAYSIDE_DATA_DIR, 0);
    rt = std::make_unique<Runtime>();
    SceneObject* root = rt->world().CreateObject("Canvas");
    root->AddComponent<RectTransform>();
    canvas = root->AddComponent<Canvas>();
    RectTransform* map = Rect("Minimap", root->transform(), {-450, 200}, {240, 240});
    map->gameObject()->AddComponent<Image>()->sprite = Sprites::Find("Knob");
    auto* mask = map->gameObject()->AddComponent<Mask>();
    mask->useSpriteShape = true;
    // The knob sprite gives the mask its shape only; it is not drawn itself.
    mask->showMaskGraphic = false;
    // Four columns and three rows of 80 pixel tiles: tile 5 sits at (-40, -40). The columns reach
    // from -160 to 160 while the map ends at 120 either side, so the outer tiles are cut by the
    // mask.
    for (int i = 0; i < 12; ++i)
      Rect("Tile" + std::to_string(i), map->transform(), {-120.f + (i % 4) * 80, -120.f + (i / 4) * 80}, {80, 80})
          ->gameObject()
          ->AddComponent<Image>()
          ->color = Color(0.1f * i, 0.5f, 0.2f);
    RectTransform* view = Rect("List", root->transform(), {300, 0}, {400, 500});
    view->gameObject()->AddComponent<Image>();
    view->gameObject()->AddComponent<Mask>();
    // The height starts at 0 and comes from the ContentSizeFitter below: 30 rows of 40 need at
    // least 1200, more than twice the view's 500, so the mask has rows to cut off.
    RectTransform* content = Rect("Content", view->transform(), {0, 0}, {400, 0});
    // Anchored and pivoted at the top middle, so the content grows downwards from the view's upper
    // edge as its height is worked out.
    content->anchorMin = content->anchorMax = content->pivot = {0.5f, 1};
    auto* column = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    // The column sets each row's height from its LayoutElement, and with expansion off spare room
    // does not stretch the rows.
    column->childControlHeight = true;
    column->childForceExpandHeight = false;
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    const char* fonts[] = {"Latin", "CJK", "Cyrillic"};
    const char* words[] = {"Mission accomplished", "任务完成", "Задание выполнено"};
    for (int i = 0; i < 30; ++i) {
      RectTransform* row = Rect("Row" + std::to_string(i), content->transform(), {0, 0}, {400, 40});
      row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 40;
      auto* t = row->gameObject()->AddComponent<Text>();
      // The same index picks words and font, so each text gets the font of its own script, ten
      // rows for each.
      t->text = words[i % 3];
      t->font = fonts[i % 3];
      t->fontSize = 24;
      t->outlineWidth = 1;
      t->shadowOffset = {2, -2};
    }
    rt->Step();
  }
};

void BM_MaskedMinimapAndStyledList(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the number of
  // iterations; the screen is built only once.
  static Screen screen;
  // One full pass ahead of the count, so buffers that grow on first use do not show up as
  // allocations of a steady frame.
  Canvas::ForceUpdateCanvases();
  Canvas::BuildBatches();
  const std::uint64_t before = bench_support::allocations.load();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    // Layout goes first: the batch is filled from the rectangles it leaves.
    Canvas::ForceUpdateCanvases();
    Canvas::BuildBatches();
    ++frames;
  }
  state.counters["allocsPerFrame"] = static_cast<double>(bench_support::allocations.load() - before) /
                                     static_cast<double>(std::max<std::uint64_t>(frames, 1));
  state.counters["drawCalls"] = screen.canvas->batch().drawCallCount();
  state.counters["quads"] = screen.canvas->batch().quadCount();
}
BENCHMARK(BM_MaskedMinimapAndStyledList)->Unit(benchmark::kMicrosecond);

}  // namespace
