// The map side of the HUD in one frame, headless: 200 map marks (icons, and
// edge arrows for those beyond the minimap's circle), 50 screen marks and the
// message log scrolling lines, with the heap allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "core/PoolManager.h"
#include "engine/math/Quaternions.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/InGameLogManager.h"
#include "ui/MarkForMiniMap.h"
#include "ui/MiniMap.h"
#include "ui/UIMarkManager.h"

namespace {

using engine::Vector3;

// The whole scene both benchmarks run on, with pointers to the parts they move or update by hand.
// The runtime's world holds the objects; the raw pointers are good only as long as rt lives.
struct MapHud {
  std::unique_ptr<engine::Runtime> rt;
  engine::SceneObject* hero = nullptr;
  MiniMap* map = nullptr;
  UIMarkManager* manager = nullptr;
  std::vector<MarkForMiniMap*> mapMarks;
  Game::GlobalComponent::InGameLogManager* log = nullptr;

  MapHud() {
    setenv("BAYSIDE_DATA", BAYSIDE_DATA_DIR, 0);
    rt = std::make_unique<engine::Runtime>();
    engine::World& w = rt->world();
    w.CreateObject("PoolManager")->AddComponent<PoolManager>();
    hero = w.CreateObject("Hero");
    engine::Camera* cam = w.CreateObject("Camera")->AddComponent<engine::Camera>();
    cam->transform()->SetPosition({0, 3, -6});
    // As the rig's camera: the map's layer is the map camera's alone.
    cam->cullingMask &= ~(1u << 21);

    // The map.
    auto* space = w.CreateObject("WorldSpace")->AddComponent<engine::ui::RectTransform>();
    // The map's own plane, a separate root object and not a child of the HUD canvas made below.
    space->sizeDelta = {400, 400};
    engine::SceneObject* mapObject = w.CreateObject("MiniMap");
    // Off until the camera, plane, target and sizes are all set, so the map is never active with
    // links missing.
    mapObject->SetActive(false);
    engine::SceneObject* mapCamObject = w.CreateObject("MapCamera", mapObject->transform());
    mapCamObject->transform()->SetLocalPosition({0, 100, 0});
    // A quarter turn about x points the camera straight down from its height of 100, and with the
    // orthographic view the ground shows as a flat plan.
    mapCamObject->transform()->SetLocalRotation(engine::math::Euler({90, 0, 0}));
    auto* mapCam = mapCamObject->AddComponent<engine::Camera>();
    mapCam->orthographic = true;
    map = mapObject->AddComponent<MiniMap>();
    map->MiniMapCamera.Reset(mapCam);
    map->WorldSpace.Reset(space);
    map->Target.Reset(hero);
    map->MiniMapOrthographicSize = 60;
    map->MapTextureResolution = {64, 64};
    mapObject->SetActive(true);
    for (int i = 0; i < 200; ++i) {
      engine::SceneObject* o = w.CreateObject("Marked");
      // Twenty columns 20 apart and ten rows 40 apart, from (-200, -200) to (180, 160). The
      // division by 20 is done in whole numbers before the cast, which keeps each row straight:
      // mark 110 has column 10 and row 5 and stands at (0, 0). The hero stays within 30 of that
      // point, so most marks are far outside the map's size of 60.
      o->transform()->SetPosition({float(i % 20) * 20 - 200, 0, float(i / 20) * 40 - 200});
      o->SetActive(false);
      auto* mark = o->AddComponent<MarkForMiniMap>();
      // Set while the object is off, so the arrow's name is there when the mark is activated.
      mark->ArrowImage = "Arrow";
      mapMarks.push_back(mark);
      o->SetActive(true);
    }

    // The HUD: a canvas, the screen marks and the log.
    engine::SceneObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::RectTransform>()->sizeDelta = {1280, 720};
    canvas->AddComponent<engine::ui::Canvas>();
    engine::SceneObject* marks = w.CreateObject("Marks", canvas->transform());
    marks->AddComponent<engine::ui::RectTransform>()->Stretch();
    engine::SceneObject* templ = w.CreateObject("MarkTemplate");
    templ->AddComponent<engine::ui::RectTransform>()->sizeDelta = {40, 40};
    templ->AddComponent<engine::ui::Image>();
    templ->AddComponent<engine::ui::CanvasGroup>();
    templ->AddComponent<UIMarkViewBase>();
    // Only a pattern for the manager's marks, so it stays off and does not show as a mark itself.
    templ->SetActive(false);
    auto kinds = std::make_shared<MarkListBase>();
    kinds->m_Details.push_back({});
    // The same word must be passed to AddDinamicMark below, which names the kind of mark by it.
    kinds->m_Details.back().markType = "Kill";
    engine::SceneObject* managerObject = w.CreateObject("UIMarkManager");
    managerObject->SetActive(false);
    manager = managerObject->AddComponent<UIMarkManager>();
    manager->m_Camera.Reset(cam);
    manager->m_MarkParent.Reset(marks);
    manager->m_MarkTemplate.Reset(templ);
    // The list of kinds, like the links above it, is in place before the manager is switched on
    // and before the first mark is asked for.
    manager->m_MarksData = engine::reflect::Shared<MarkListBase>(kinds);
    managerObject->SetActive(true);
    for (int i = 0; i < 50; ++i) {
      engine::SceneObject* t = w.CreateObject("Target");
      // Five rows of ten, from z = -30 to 30: target 37 stands at (16, 1, 15). The camera is at z
      // = -6, so the two rows at -30 and -15 lie on its other side from the remaining three.
      t->transform()->SetPosition({float(i % 10) * 8 - 40, 1, float(i / 10) * 15 - 30});
      manager->AddDinamicMark(t->transform(), "Kill");
    }

    engine::SceneObject* logObject = w.CreateObject("Log", canvas->transform());
    logObject->AddComponent<engine::ui::RectTransform>();
    engine::SceneObject* line = w.CreateObject("LogLine", logObject->transform());
    line->AddComponent<engine::ui::RectTransform>();
    auto* sample = line->AddComponent<engine::ui::Text>();
    // The sample is a pattern too: it stays off, while its parent, the log, is switched on once
    // its fields are filled.
    line->SetActive(false);
    engine::SceneObject* start = w.CreateObject("Start", logObject->transform());
    logObject->SetActive(false);
    log = logObject->AddComponent<Game::GlobalComponent::InGameLogManager>();
    log->TextSample.Reset(sample);
    log->InGameLogPanel.Reset(logObject);
    log->StartTextPosition.Reset(start->AddComponent<engine::ui::RectTransform>());
    log->StartedShowTime = 0.05f;
    log->MessageLifeTime = 0.2f;
    logObject->SetActive(true);
    // Enough lines waiting that the log shows and retires one every few frames throughout.
    for (int i = 0; i < 20; ++i) log->RegisterNewMessage(Game::GlobalComponent::MessageType::Money, std::to_string(i));
    for (int i = 0; i < 30; ++i) rt->Step();
    // The screen marks emptied their pool, which refills a few objects a tick
    // for a while after: that one-off growth is not the steady frame measured.
    const PoolManager* pools = PoolManager::Instance();
    // Ends as soon as no fill request is left. The cap keeps the constructor from hanging should
    // the requests never run out; the benchmarks then start with the pools still filling.
    for (int i = 0; i < 100000 && !pools->FillRequests().empty(); ++i) rt->Step();
  }
};

// Built on the first call, which both benchmarks make ahead of their timed loop. Later calls get
// the same HUD in the state the last run left it.
MapHud& TheHud() {
  static MapHud hud;
  return hud;
}

void BM_MapMarksScreenMarksAndLogOneFrame(benchmark::State& state) {
  MapHud& hud = TheHud();
  // Read after TheHud(), so the allocations of building the scene are not counted.
  const std::uint64_t before = bench_support::allocations.load();
  std::uint64_t frames = 0;
  float x = 0;
  for (auto _ : state) {
    // The hero circles the origin at radius 30, about 1.5 units a frame, so the marks' places on
    // the map change every frame and none of the work can rest on a still picture.
    x += 0.05f;
    hud.hero->transform()->SetPosition({std::sin(x) * 30, 0, std::cos(x) * 30});
    hud.rt->Step();
    ++frames;
  }
  // At least 1 in the divisor, so a run without a single frame gives 0 and not a division by zero.
  state.counters["allocsPerFrame"] = static_cast<double>(bench_support::allocations.load() - before) /
                                     static_cast<double>(std::max<std::uint64_t>(frames, 1));
  state.counters["logQueued"] = static_cast<double>(hud.log->messageStack().size());
}
BENCHMARK(BM_MapMarksScreenMarksAndLogOneFrame)->Unit(benchmark::kMicrosecond);

// The same frame's work of the map, the marks and the log alone, with the HUD's
// layout, without the engine's own frame (physics, the cameras' draw lists).
void BM_MapMarksScreenMarksAndLogSystemsOnly(benchmark::State& state) {
  MapHud& hud = TheHud();
  const std::uint64_t before = bench_support::allocations.load();
  std::uint64_t frames = 0;
  float x = 0;
  for (auto _ : state) {
    x += 0.05f;
    hud.hero->transform()->SetPosition({std::sin(x) * 30, 0, std::cos(x) * 30});
    // Every Update comes before the first LateUpdate, and the layout comes last, so that it takes
    // in what the marks and the log changed in this same frame.
    hud.map->Update();
    for (MarkForMiniMap* m : hud.mapMarks) m->Update();
    hud.log->Update();
    for (MarkForMiniMap* m : hud.mapMarks) m->LateUpdate();
    hud.manager->LateUpdate();
    engine::ui::Canvas::ForceUpdateCanvases();
    ++frames;
  }
  state.counters["allocsPerFrame"] = static_cast<double>(bench_support::allocations.load() - before) /
                                     static_cast<double>(std::max<std::uint64_t>(frames, 1));
}
BENCHMARK(BM_MapMarksScreenMarksAndLogSystemsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
