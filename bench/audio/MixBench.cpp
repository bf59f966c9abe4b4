// Mixing 32 playing 3D sources for one 20 ms block through OpenAL Soft's loopback
// mixer: our voice clocks and gains, then the real mix into our buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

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

// A one-shot started at the 32-voice limit: the search for the voice to take
// over (the quietest of no higher priority) and the swap, on the silent backend.
void BM_OneShotAtTheVoiceLimit(benchmark::State& state) {
  engine::World world;
  engine::audio::AudioSystem audio(std::make_unique<engine::audio::SilentBackend>());
  world.CreateObject("Ears")->AddComponent<engine::AudioListener>();
  std::vector<float> samples(22050, 0.25f);
  const engine::AudioClipRef clip = engine::AudioClip::Create("tone", 1, 22050, std::move(samples));
  std::vector<engine::AudioSource*> sources;
  for (int i = 0; i < 32; ++i) {
    auto* o = world.CreateObject("Source");
    o->transform()->SetPosition({static_cast<float>(i), 0, 5});
    auto* s = o->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->clip = clip;
    s->spatialBlend = 1;
    s->Play();
    sources.push_back(s);
  }
  size_t next = 0;
  for (auto _ : state) {
    sources[next]->PlayOneShot(clip);
    next = (next + 1) % sources.size();
  }
  state.counters["voices"] = audio.voiceCount();
  state.counters["stolen"] = audio.stolenCount();
}
BENCHMARK(BM_OneShotAtTheVoiceLimit)->Unit(benchmark::kNanosecond);

}  // namespace
