/*
 * Keeps the list of voices and moves each one's position by the audio clock, telling the backend
 * what to start, change and stop. Start makes room under the voice limit and adds a voice; Update
 * then advances it, wraps or ends it, and sends its current gain, pitch and direction. Voices that
 * end or are displaced put their owner in ended_, and the end of Update passes that list to the
 * owners. Voices hold plain owner pointers, so a source must call StopAll before it goes.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/SceneObject.h"

namespace engine::audio {
namespace {
AudioSystem* current = nullptr;
}

// The new system becomes current and remembers the one before it, which the destructor restores.
// Nested systems must therefore be destroyed in reverse order of creation.
AudioSystem::AudioSystem(std::unique_ptr<Backend> backend) : backend_(std::move(backend)), previous_(current) {
  if (!backend_) backend_ = std::make_unique<SilentBackend>();
  current = this;
}

AudioSystem::~AudioSystem() {
  for (auto& v : voices_)
    if (v.started) backend_->Stop(v.id);
  if (current == this) current = previous_;
}

AudioSystem* AudioSystem::Current() { return current; }

int AudioSystem::voiceCount() const { return static_cast<int>(voices_.size()); }

AudioSystem::Voice* AudioSystem::Find(int id) {
  for (auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}
const AudioSystem::Voice* AudioSystem::Find(int id) const {
  for (auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

void AudioSystem::AddListener(AudioListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void AudioSystem::RemoveListener(AudioListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

// The listener registered longest is the one heard. With none, the ears are at the origin,
// unrotated.
void AudioSystem::ListenerPose(Vector3& pos, Quaternion& rot) const {
  pos = Vector3(0);
  rot = Quaternion(1, 0, 0, 0);
  if (listeners_.empty()) return;
  const Transform* t = listeners_.front()->transform();
  pos = t->position();
  rot = t->rotation();
}

float AudioSystem::GainOf(const AudioSource& s, float volumeScale) const {
  if (s.mute) return 0;
  Vector3 lp;
  Quaternion lr;
  ListenerPose(lp, lr);
  float att = 1;
  const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
  if (blend > 0) {
    const float d = glm::length(s.transform()->position() - lp);
    // The floor of 0.001 keeps the divisor and the ratio above zero, and hi is never below lo, as
    // std::clamp requires. With minDistance 2 and maxDistance 60, a source 8 away gets 2 / 8 =
    // 0.25 in logarithmic mode; a blend of 0.5 then makes it 0.5 + 0.5 * 0.25 = 0.625.
    const float lo = std::max(1e-3f, s.minDistance), hi = std::max(lo, s.maxDistance);
    if (s.rolloffMode == AudioRolloffMode::Linear)
      att = hi > lo ? std::clamp(1 - (d - lo) / (hi - lo), 0.0f, 1.0f) : (d <= lo ? 1.0f : 0.0f);
    else
      att = lo / std::clamp(d, lo, hi);
  }
  return std::max(0.0f, s.volume * volumeScale) * (1 - blend + blend * att) * mixer.Gain(s.group) *
         std::max(0.0f, listenerVolume);
}

VoiceParams AudioSystem::Params(const Voice& v, const Vector3& lp, const Quaternion& lr) const {
  const AudioSource& s = *v.owner;
  VoiceParams p;
  p.gain = GainOf(s, v.volumeScale);
  // A pitch of 0 or less holds the voice at its position, so it does not end by itself.
  p.pitch = std::max(0.0f, s.pitch);
  p.loop = !v.oneShot && s.loop;
  p.paused = v.paused || (listenerPaused && !s.ignoreListenerPause);
  const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
  const Vector3 rel = glm::inverse(lr) * (s.transform()->position() - lp);
  const float d = glm::length(rel);
  // At the listener's own position there is no direction and the division would be 0 / 0, so the
  // vector stays zero. Otherwise its length equals the blend.
  if (blend > 0 && d > 1e-4f) p.direction = rel / d * blend;
  return p;
}

int AudioSystem::Start(AudioSource* owner, AudioClipRef clip, double offset, float volumeScale, bool oneShot,
                       double startAt) {
  if (!owner || !clip || clip->frames() == 0) return 0;
  if (!MakeRoom(owner->priority)) {
    ++dropped_;
    return 0;
  }
  // Room for the whole voice limit at once: a burst of sounds never grows the list.
  if (const size_t limit = static_cast<size_t>(std::max(1, mixer.voiceLimit)); voices_.capacity() < limit)
    voices_.reserve(limit);
  Voice v;
  v.id = nextId_++;
  v.owner = owner;
  v.clip = std::move(clip);
  // The offset is kept within the clip and turned into frames: 0.5 seconds at 22050 Hz is frame
  // 11025.
  v.frames = std::clamp(offset, 0.0, static_cast<double>(v.clip->length())) * v.clip->frequency;
  v.volumeScale = volumeScale;
  v.oneShot = oneShot;
  v.startAt = startAt;
  // A voice due later waits in the list for Update to start it, and already counts toward the
  // voice limit.
  if (startAt <= dsp_) {
    Vector3 lp;
    Quaternion lr;
    ListenerPose(lp, lr);
    backend_->Start(v.id, v.clip, v.frames / v.clip->frequency, Params(v, lp, lr));
    v.started = true;
  }
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

// An owner is listed once, however many of its voices ended.
void AudioSystem::Ended(AudioSource* owner) {
  if (std::find(ended_.begin(), ended_.end(), owner) == ended_.end()) ended_.push_back(owner);
}

bool AudioSystem::MakeRoom(int priority) {
  const size_t limit = static_cast<size_t>(std::max(1, mixer.voiceLimit));
  // A loop, because the limit may have been lowered while more voices were playing. For a new
  // voice of priority 128 among voices of 64, 128 and 200, the last two are candidates and the
  // quieter goes, even if that is the 128.
  while (voices_.size() >= limit) {
    // A lower number is the higher priority; the new voice displaces only its equals and inferiors.
    size_t victim = voices_.size();
    float victimGain = 0;
    for (size_t i = 0; i < voices_.size(); ++i) {
      const Voice& v = voices_[i];
      if (v.owner->priority < priority) continue;
      const float gain = GainOf(*v.owner, v.volumeScale);
      // Voices are kept in starting order, so the first of equal gains is the oldest.
      if (victim == voices_.size() || gain < victimGain) {
        victim = i;
        victimGain = gain;
      }
    }
    if (victim == voices_.size()) return false;
    Voice& v = voices_[victim];
    if (v.started) backend_->Stop(v.id);
    Ended(v.owner);
    voices_.erase(voices_.begin() + static_cast<long>(victim));
    ++stolen_;
  }
  return true;
}

// The owner is not told, so a caller that stores the id must reset it.
void AudioSystem::Stop(int id) {
  for (size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].id == id) {
      if (voices_[i].started) backend_->Stop(id);
      voices_.erase(voices_.begin() + static_cast<long>(i));
      return;
    }
}

void AudioSystem::StopAll(const AudioSource* owner) {
  // Runs backwards so that an erase does not shift voices still to be checked.
  for (size_t i = voices_.size(); i-- > 0;)
    if (voices_[i].owner == owner) {
      if (voices_[i].started) backend_->Stop(voices_[i].id);
      voices_.erase(voices_.begin() + static_cast<long>(i));
    }
  // A source that stops (or goes) is not told of ends any more: it may be gone by then.
  ended_.erase(std::remove(ended_.begin(), ended_.end(), owner), ended_.end());
  // Entries are nulled, not erased, because Update may be walking this list by index when a
  // callback leads here.
  std::replace(notifying_.begin(), notifying_.end(), const_cast<AudioSource*>(owner),
               static_cast<AudioSource*>(nullptr));
}

bool AudioSystem::Alive(int id) const { return id != 0 && Find(id) != nullptr; }

// Scheduled voices count as well. Only the voice's own pause flag is looked at, so the listener's
// pause leaves the result true.
bool AudioSystem::AnyVoice(const AudioSource* owner) const {
  for (auto& v : voices_)
    if (v.owner == owner && !v.paused) return true;
  return false;
}

double AudioSystem::Position(int id) const {
  const Voice* v = Find(id);
  return v ? v->frames / v->clip->frequency : 0.0;
}

void AudioSystem::Seek(int id, double seconds) {
  Voice* v = Find(id);
  if (!v) return;
  v->frames = std::clamp(seconds, 0.0, static_cast<double>(v->clip->length())) * v->clip->frequency;
  if (v->started) backend_->Seek(id, v->frames / v->clip->frequency);
}

void AudioSystem::Pause(int id, bool paused) {
  if (Voice* v = Find(id)) v->paused = paused;
}

// Only flags change here; the backend hears of them through Set at the next Update.
void AudioSystem::PauseAll(const AudioSource* owner, bool paused) {
  for (auto& v : voices_)
    if (v.owner == owner) v.paused = paused;
}

bool AudioSystem::Paused(int id) const {
  const Voice* v = Find(id);
  return v && v->paused;
}

void AudioSystem::Update(double seconds) {
  // A negative or non-finite step counts as 0, so the clock never runs backwards.
  if (seconds < 0 || !std::isfinite(seconds)) seconds = 0;
  const double before = dsp_;
  dsp_ += seconds;
  Vector3 lp;
  Quaternion lr;
  ListenerPose(lp, lr);
  for (size_t i = 0; i < voices_.size();) {
    Voice& v = voices_[i];
    const VoiceParams p = Params(v, lp, lr);
    bool done = false;
    // If the clock goes from 1.00 to 1.10 and the voice is due at 1.04, it runs 0.06 seconds; at
    // pitch 2 and 22050 Hz that is 2646 frames.
    if (!p.paused && dsp_ > v.startAt) {
      // A scheduled voice counts only the time since its start.
      const double run = dsp_ - std::max(before, v.startAt);
      v.frames += run * p.pitch * v.clip->frequency;
      const double total = v.clip->frames();
      if (v.frames >= total) {
        // The overshoot is carried into the next round: frame 1050 of a 1000 frame loop becomes
        // 50.
        if (p.loop)
          v.frames = std::fmod(v.frames, total);
        else
          done = true;
      }
    }
    // A short scheduled clip can begin and end within one step; the backend never saw it, so there
    // is nothing to stop. The erase moves the next voice to index i, which is why i is not
    // increased.
    if (done) {
      if (v.started) backend_->Stop(v.id);
      Ended(v.owner);
      voices_.erase(voices_.begin() + static_cast<long>(i));
      continue;
    }
    if (!v.started && dsp_ >= v.startAt) {
      backend_->Start(v.id, v.clip, v.frames / v.clip->frequency, p);
      v.started = true;
    } else if (v.started) {
      backend_->Set(v.id, p);
    }
    ++i;
  }
  // Comes after the loop, so the backend has this step's starts, stops and settings before it
  // renders.
  backend_->Advance(seconds);
  // Owners hear of their ends last: one may destroy its object, or play again
  // (and take over another's voice, whose owner then hears of it next frame).
  notifying_.swap(ended_);
  ended_.clear();
  // Each entry is read just before its call, since an earlier callback may have nulled it through
  // StopAll.
  for (size_t i = 0; i < notifying_.size(); ++i)
    if (AudioSource* owner = notifying_[i]) owner->OnVoicesEnded();
  notifying_.clear();
}

}  // namespace engine::audio
