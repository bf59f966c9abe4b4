// The on-screen movement stick, the aiming pad and the steering wheel, each
// dragged round in circles by a finger for 1,000 frames through the whole frame
// loop (touch input, the UI event system, layout, the widgets' updates): the
// time per frame and the heap allocations of those frames (none once dragging).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/common/AllocationCounter.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/JoyPad.h"
#include "ui/Joystick.h"
#include "ui/Wheel.h"

namespace {

using namespace engine;
using engine::ui::RectTransform;

constexpr int Frames = 1000;

// One runtime with a canvas and the three widgets on it. TheScreen() keeps it in a static, so all
// three benchmarks drag on the same screen.
struct Screen {
  std::unique_ptr<Runtime> rt;
  SceneObject* canvas = nullptr;

  SceneObject* Ui(const std::string& name, SceneObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    SceneObject* o = rt->world().CreateObject(name, parent->transform());
    // Kept off while its components and links are still being filled in; the constructor switches
    // everything on at its end.
    o->SetActive(false);
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    o->AddComponent<engine::ui::Image>();
    return o;
  }

  Screen() {
    // The last argument 0 leaves a BAYSIDE_DATA already in the environment as it is.
    setenv("BAYSIDE_DATA", BAYSIDE_DATA_DIR, 0);
    rt = std::make_unique<Runtime>();
    canvas = rt->world().CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<engine::ui::Canvas>();
    // Stick lower left, pad lower right, wheel at the top left.
    SceneObject* s = Ui("Stick", canvas, {0, 0}, {250, 250}, {400, 400});
    auto* stick = s->AddComponent<Joystick>();
    stick->Thumb = Ui("Thumb", s, {0.5f, 0.5f}, {0, 0}, {80, 80});
    stick->Base = Ui("Base", s, {0.5f, 0.5f}, {0, 0}, {200, 200});
    SceneObject* p = Ui("Pad", canvas, {1, 0}, {-250, 250}, {400, 400});
    // A point of no size in the lower right corner. The pad's thumb and base hang from it at
    // (-250, 250), so they share the pad's centre without being its children.
    SceneObject* corner = Ui("Corner", canvas, {1, 0}, {0, 0}, {0, 0});
    auto* pad = p->AddComponent<JoyPad>();
    // Drag reads the pad under this name, apart from the stick's "Horizontal".
    pad->HorizontalAxisName = "Horizontal_R";
    pad->VerticalAxisName = "Vertical_R";
    pad->Thumb = Ui("Thumb", corner, {0.5f, 0.5f}, {-250, 250}, {80, 80});
    pad->Base = Ui("Base", corner, {0.5f, 0.5f}, {-250, 250}, {200, 200});
    SceneObject* w = Ui("Wheel", canvas, {0, 1}, {250, -250}, {300, 300});
    auto* wheel = w->AddComponent<Wheel>();
    wheel->horizontalAxisName = "Steer";
    wheel->WheelImage = Ui("Picture", w, {0.5f, 0.5f}, {0, 0}, {200, 200});
    // Parts come before their owners, so each widget finds its thumb, base or picture already on
    // when it is activated itself.
    for (SceneObject* o : {stick->Thumb.Get(), stick->Base.Get(), pad->Thumb.Get(), pad->Base.Get(),
                           wheel->WheelImage.Get(), corner, s, p, w})
      o->SetActive(true);
    rt->Step();
  }
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

// One finger circling a centre, 1,000 frames per iteration.
void Drag(benchmark::State& state, Vector2 centre, float radius, const char* axis) {
  Screen& screen = TheScreen();
  Input::InjectTouch(0, TouchPhase::Began, centre + Vector2(radius, 0));
  screen.rt->Step();
  int frame = 0;
  auto step = [&] {
    // 0.05 radians a frame, so one turn takes about 126 frames and an iteration about 8 turns. The
    // frame count runs on between iterations, which keeps the finger's path free of jumps.
    const float a = 0.05f * static_cast<float>(++frame);
    Input::InjectTouch(0, TouchPhase::Moved, centre + radius * Vector2(std::cos(a), std::sin(a)));
    screen.rt->Step();
  };
  for (int i = 0; i < 50; ++i) step();  // warm up: buffers reach their size
  std::uint64_t allocations = 0;
  float sum = 0;
  for (auto _ : state) {
    // Read just before and after the frames, so what happens between iterations stays out of the
    // count.
    const std::uint64_t before = bench_support::allocations.load();
    for (int i = 0; i < Frames; ++i) step();
    allocations += bench_support::allocations.load() - before;
    sum += CrossPlatformInput::GetAxis(axis);
  }
  benchmark::DoNotOptimize(sum);
  // The finger is lifted and a frame run to take that in, because the next benchmark starts a new
  // touch with the same finger 0 on the same screen.
  Input::InjectTouch(0, TouchPhase::Ended, centre);
  screen.rt->Step();
  // An iteration is 1,000 frames, so the mean per iteration is already the figure per 1,000: 6
  // allocations in 3 iterations give 2.
  state.counters["allocationsPer1000Frames"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.counters["frames"] = Frames;
}

void BM_StickDragged(benchmark::State& state) { Drag(state, {250, 250}, 150, "Horizontal"); }
// The centre must match the pad's place: 250 in from the right edge of a 1280 wide screen is x =
// 1030.
void BM_PadDragged(benchmark::State& state) { Drag(state, {1280 - 250, 250}, 150, "Horizontal_R"); }
// The wheel hangs 250 below the top of a 720 high screen, so y = 470; radius 100 stays inside its
// 300 square.
void BM_WheelDragged(benchmark::State& state) { Drag(state, {250, 720 - 250}, 100, "Steer"); }
BENCHMARK(BM_StickDragged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PadDragged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WheelDragged)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
