// Synthesizing the whole grey-box sound set, as a cold start does before the first
// frame that plays a sound.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/audio/Synth.h"

namespace {

void BM_SynthesizeTheSoundSet(benchmark::State& state) {
  engine::app::Application::SetDataPath(std::getenv("BAYSIDE_DATA") ? std::getenv("BAYSIDE_DATA") : BAYSIDE_DATA_DIR);
  const auto names = engine::audio::Synth::RecipeNames();
  std::vector<engine::audio::SynthRecipe> recipes;
  for (const auto& n : names) recipes.push_back(*engine::audio::Synth::FindRecipe(n));
  size_t frames = 0;
  for (auto _ : state) {
    frames = 0;
    for (size_t i = 0; i < recipes.size(); ++i) frames += engine::audio::Synth::Make(names[i], recipes[i])->frames();
    benchmark::DoNotOptimize(frames);
  }
  state.counters["clips"] = static_cast<double>(recipes.size());
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_SynthesizeTheSoundSet)->Unit(benchmark::kMillisecond);

}  // namespace
