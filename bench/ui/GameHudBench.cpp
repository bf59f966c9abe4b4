// A frame of the game's full HUD (the UI template as the city scene places it,
// with the player values store and the exit dialog) while the money changes
// every frame, headless: its time and its heap allocations per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/common/AllocationCounter.h"
#include "core/EventManager.h"
#include "engine/object/World.h"
#include "engine/reflect/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "player/PlayerInfoManager.h"

namespace {

// Through the store (clamps, save steps, listeners, RefeshCoin), or with the
// store's value set in place and only RefeshCoin raised: the HUD's own share.
void RunHud(benchmark::State& state, bool throughStore) {
  setenv("BAYSIDE_DATA", BAYSIDE_DATA_DIR, 0);
  setenv("XDG_DATA_HOME", "/tmp/bayside-bench-hud", 0);
  engine::Runtime rt;
  engine::SceneManager::RegisterScene("HudBench", engine::Json::parse(R"({
    "name": "HudBench", "builders": [ "HudPanels" ],
    "objects": [ { "name": "PlayerInfo", "components": [ { "type": "PlayerInfoManager" }, { "type": "LevelManager" } ] },
                 { "template": "UI", "name": "UI" } ] })"));
  engine::SceneManager::LoadNow("HudBench");
  auto* money = rt.world().Find("UI/Canvas/Game/GamePanel/Money")->GetComponent<engine::ui::Text>();
  int value = 100000;
  auto change = [&] {
    ++value;
    if (throughStore) {
      PlayerInfoManager::SetMoney(value);
    } else {
      PlayerInfoManager::Instance()->InfoItems[PlayerInfoType::Money].currentValue = value;
      EventManager::Instance()->DispatchClientEvent(ClientEventType::RefeshCoin);
    }
  };
  // Warm up: every text and buffer at its working size.
  for (int i = 0; i < 120; ++i) {
    change();
    rt.Step();
  }
  const auto before = bench_support::allocations.load();
  std::int64_t frames = 0;
  for (auto _ : state) {
    change();
    rt.Step();
    ++frames;
  }
  state.counters["allocsPerFrame"] =
      static_cast<double>(bench_support::allocations.load() - before) / static_cast<double>(frames ? frames : 1);
  benchmark::DoNotOptimize(money->text.size());
}
void BM_GameHudFrameWithMoneyChanging(benchmark::State& state) { RunHud(state, true); }
void BM_GameHudFrameWithCoinRefresh(benchmark::State& state) { RunHud(state, false); }
BENCHMARK(BM_GameHudFrameWithMoneyChanging)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameHudFrameWithCoinRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
