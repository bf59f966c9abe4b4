// Mixing 32 playing 3D sources for one 20 ms block through OpenAL Soft's loopback
// mixer: our voice clocks and gains, then the real mix into our buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/object/World.h"

namespace {

void BM_Mix32Sources20ms(benchmark::State& state) {
  engine::app::Application::SetDataPath(std::getenv("BAYSIDE_DATA") ? std::getenv("BAYSIDE_DATA") : BAYSIDE_DATA_DIR);
  auto backend = engine::audio::OpenLoopback(48000);
  if (!backend) {
    state.SkipWithError("OpenAL Soft without the loopback extension");
    return;
  }
  engine::World world;
  engine::audio::AudioSystem audio(std::move(backend));
  world.CreateObject("Ears")->AddComponent<engine::AudioListener>();
  const char* clips[] = {"sounds/car_engine.wav", "sounds/siren.wav", "sounds/helicopter.wav",
                         "sounds/moto_engine.wav"};
  for (int i = 0; i < 32; ++i) {
    auto* o = world.CreateObject("Source");
    const float a = static_cast<float>(i) * 0.7f;
    o->transform()->SetPosition({std::cos(a) * (3.0f + i), 0.5f, std::sin(a) * (3.0f + i)});
    auto* s = o->AddComponent<engine::AudioSource>();
    s->clip = engine::AudioClip::Load(clips[i % 4]);
    s->loop = true;
    s->spatialBlend = 1;
    s->minDistance = 2;
    s->maxDistance = 80;
    s->pitch = 0.8f + 0.02f * static_cast<float>(i);
    s->Play();
  }
  audio.Update(0.02);
  for (auto _ : state) {
    audio.Update(0.02);
    benchmark::ClobberMemory();
  }
  state.counters["sources"] = audio.voiceCount();
}
BENCHMARK(BM_Mix32Sources20ms)->Unit(benchmark::kMicrosecond);

}  // namespace
