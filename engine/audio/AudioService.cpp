// The audio facility's part in the frame: headless runs hear nothing but keep
// every clock; a desktop run opens the sound card and falls back to silence.
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace engine::audio {
namespace {

struct AudioService : Service {
  AudioSystem system;
  explicit AudioService(std::unique_ptr<Backend> b) : system(std::move(b)) { system.mixer = MixerSettings::Load(); }
  void OnPhase(Phase p) override {
    if (p == Phase::Cleanup) system.Update(Time::unscaledDeltaTime());
  }
};

std::unique_ptr<Backend> ChooseBackend(const Runtime& rt) {
  if (rt.options().headless) return std::make_unique<SilentBackend>();
  if (auto device = OpenDevice()) return device;
  log::Warning("audio: no sound device; playing silently");
  return std::make_unique<SilentBackend>();
}

}  // namespace
}  // namespace engine::audio

// Late in each phase: sounds started anywhere in the frame are heard from the
// listener's final pose.
ENGINE_SERVICE("audio", 900, [](engine::Runtime& rt) {
  return std::make_unique<engine::audio::AudioService>(engine::audio::ChooseBackend(rt));
});
