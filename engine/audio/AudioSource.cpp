/*
 * Turns calls on a source into voices of the current audio system, which owns their clocks and
 * playback. The source keeps only the id of its main voice, 0 for none, and an offset for the next
 * start. One-shot ids are not kept, so those voices are reached through their owner, by StopAll,
 * PauseAll and AnyVoice. The system reports ended and displaced voices back through OnVoicesEnded.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

namespace engine {
namespace {
audio::AudioSystem* Sys() {
  audio::AudioSystem* s = audio::AudioSystem::Current();
  return s;
}
}  // namespace

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  // A disabled or deactivated source falls silent, as a pooled sound must.
  if (auto* s = Sys()) s->StopAll(this);
  // StopAll sends no notification, so the id has to be cleared here.
  voice_ = 0;
}

void AudioSource::OnDestroy() {
  if (auto* s = Sys()) s->StopAll(this);
  voice_ = 0;
}

// A start time equal to the clock counts as due, so the voice reaches the backend within this call
// and not at the next Update.
void AudioSource::Play() { PlayScheduled(Sys() ? Sys()->dspTime() : 0.0); }

void AudioSource::PlayDelayed(float seconds) {
  PlayScheduled((Sys() ? Sys()->dspTime() : 0.0) + std::max(0.0f, seconds));
}

void AudioSource::PlayScheduled(double dspTime) {
  audio::AudioSystem* s = Sys();
  if (!s) {
    log::Warning("AudioSource on \"{}\": no audio system", gameObject()->name);
    return;
  }
  if (!clip) {
    log::Warning("AudioSource on \"{}\": Play without a clip", gameObject()->name);
    return;
  }
  if (!isActiveAndEnabled()) {
    log::Warning("AudioSource on \"{}\": cannot play while disabled or inactive", gameObject()->name);
    return;
  }
  // Only the main voice is replaced; one-shots play on. Start returns 0 for an empty clip or when
  // the voice limit refuses it, and the source then has no main voice.
  if (voice_) s->Stop(voice_);
  voice_ = s->Start(this, clip, startTime_, 1, false, dspTime);
  startTime_ = 0;
}

void AudioSource::Stop() {
  if (auto* s = Sys()) s->StopAll(this);
  voice_ = 0;
  startTime_ = 0;
}

void AudioSource::Pause() {
  if (auto* s = Sys()) s->PauseAll(this, true);
}

void AudioSource::UnPause() {
  if (auto* s = Sys()) s->PauseAll(this, false);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
  audio::AudioSystem* s = Sys();
  if (!s || !oneShot || !isActiveAndEnabled()) return;
  // voice_ is left alone, so time() and SetTime() keep acting on the main clip.
  s->Start(this, oneShot, 0, volumeScale, true, s->dspTime());
}

AudioSource* AudioSource::PlayClipAtPoint(const AudioClipRef& c, const Vector3& position, float volume) {
  if (!c || !World::Exists()) return nullptr;
  SceneObject* o = World::Get().CreateObject("One shot audio");
  o->transform()->SetPosition(position);
  auto* src = o->AddComponent<AudioSource>();
  // With this off, the explicit Play below is the only start, whenever OnEnable runs.
  src->playOnAwake = false;
  src->clip = c;
  src->volume = volume;
  src->spatialBlend = 1;
  src->destroyWhenDone_ = true;
  src->Play();
  // Without a voice no end would be reported to OnVoicesEnded, and the object would stay in the
  // world.
  if (!src->voice_) World::Destroy(o);
  return src;
}

bool AudioSource::isPlaying() const {
  audio::AudioSystem* s = Sys();
  return s && s->AnyVoice(this);
}

float AudioSource::time() const {
  audio::AudioSystem* s = Sys();
  // The id can outlast its voice, from the end or takeover until OnVoicesEnded runs, hence the
  // Alive check.
  if (s && voice_ && s->Alive(voice_)) return static_cast<float>(s->Position(voice_));
  return startTime_;
}

void AudioSource::SetTime(float seconds) {
  audio::AudioSystem* s = Sys();
  if (s && voice_ && s->Alive(voice_)) {
    s->Seek(voice_, seconds);
    return;
  }
  const float length = clip ? clip->length() : 0.0f;
  // std::clamp would let NaN through, so non-finite values become 0 first. On a 2 second clip, 5
  // is stored as 2 and -1 as 0.
  startTime_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0f, 0.0f, length);
}

int AudioSource::timeSamples() const {
  audio::AudioSystem* s = Sys();
  if (!s || !voice_ || !clip) return 0;
  // A hair over, so a clock that reached a sample through sums of frame times counts it.
  return static_cast<int>(std::floor(s->Position(voice_) * clip->frequency + 1e-6));
}

void AudioSource::SetTimeSamples(int samples) {
  if (clip) SetTime(static_cast<float>(samples) / static_cast<float>(clip->frequency));
}

float AudioSource::EffectiveGain() const {
  audio::AudioSystem* s = Sys();
  return s ? s->GainOf(*this) : 0.0f;
}

void AudioSource::OnVoicesEnded() {
  audio::AudioSystem* s = Sys();
  // The report may concern a one-shot or a voice since replaced, so the id is cleared only when
  // its own voice is gone.
  if (voice_ && s && !s->Alive(voice_)) voice_ = 0;
  if (destroyWhenDone_ && s && !s->AnyVoice(this)) World::Destroy(gameObject());
}

}  // namespace engine

ENGINE_ENUM(engine::AudioRolloffMode, {"Logarithmic", engine::AudioRolloffMode::Logarithmic},
            {"Linear", engine::AudioRolloffMode::Linear});

// voice_, startTime_ and destroyWhenDone_ are run-time state and are not registered.
ENGINE_REFLECT_AS(engine::AudioSource, engine::Behaviour, "AudioSource") {
  t.Field("clip", &engine::AudioSource::clip);
  t.Field("playOnAwake", &engine::AudioSource::playOnAwake);
  t.Field("loop", &engine::AudioSource::loop);
  t.Field("volume", &engine::AudioSource::volume);
  t.Field("pitch", &engine::AudioSource::pitch);
  t.Field("mute", &engine::AudioSource::mute);
  t.Field("spatialBlend", &engine::AudioSource::spatialBlend);
  t.Field("minDistance", &engine::AudioSource::minDistance);
  t.Field("maxDistance", &engine::AudioSource::maxDistance);
  t.Field("rolloffMode", &engine::AudioSource::rolloffMode);
  t.Field("ignoreListenerPause", &engine::AudioSource::ignoreListenerPause);
  t.Field("group", &engine::AudioSource::group);
  t.Field("priority", &engine::AudioSource::priority);
  t.Method("Play", &engine::AudioSource::Play);
  t.Method("Stop", &engine::AudioSource::Stop);
  t.Method("Pause", &engine::AudioSource::Pause);
  t.Method("UnPause", &engine::AudioSource::UnPause);
}
