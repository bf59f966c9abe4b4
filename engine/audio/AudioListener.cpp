/*
 * Ties listener components to the current audio system: enabling one adds it to the system's list
 * of possible ears, while volume and pause live on the system itself, shared by every listener.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/reflect/Registry.h"

namespace engine {

void AudioListener::OnEnable() {
  if (auto* s = audio::AudioSystem::Current()) s->AddListener(this);
}

void AudioListener::OnDisable() {
  if (auto* s = audio::AudioSystem::Current()) s->RemoveListener(this);
}

float AudioListener::volume() {
  auto* s = audio::AudioSystem::Current();
  return s ? s->listenerVolume : 1.0f;
}

void AudioListener::SetVolume(float v) {
  // Negative values are stored as 0; with no system, nothing is kept.
  if (auto* s = audio::AudioSystem::Current()) s->listenerVolume = v < 0 ? 0 : v;
}

bool AudioListener::pause() {
  auto* s = audio::AudioSystem::Current();
  return s && s->listenerPaused;
}

void AudioListener::SetPause(bool paused) {
  if (auto* s = audio::AudioSystem::Current()) s->listenerPaused = paused;
}

}  // namespace engine

ENGINE_REFLECT_AS(engine::AudioListener, engine::Behaviour, "AudioListener") {}
