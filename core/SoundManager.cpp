/*
 * Holds the sound and music volumes, announces each change to the listeners and writes it to the
 * profile. The volume setters send 0 to the listeners of a muted channel but keep and store the
 * real value, so that unmuting can bring it back. The mute setters update the mixer and then go
 * through the same volume setters. Sound and game sound share one volume and differ only in their
 * mutes and listeners.
 */
#include "core/SoundManager.h"

#include <algorithm>

#include "core/BaseProfile.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"

namespace Game::Managers {

namespace {
std::unique_ptr<SoundManager>& Slot() {
  static std::unique_ptr<SoundManager> s;
  return s;
}
}  // namespace

void SoundManager::ValueChanged::Add(Listener l) {
  if (l) listeners_.push_back(std::move(l));
}

// Drops the first equal entry only, so a listener added twice stays registered once.
void SoundManager::ValueChanged::Remove(const Listener& l) {
  auto it = std::find(listeners_.begin(), listeners_.end(), l);
  if (it != listeners_.end()) listeners_.erase(it);
}

void SoundManager::ValueChanged::Invoke(float value) {
  // By index: a listener may add another, or remove itself, while we call.
  for (size_t i = 0; i < listeners_.size();) {
    if (!listeners_[i]) {
      listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The call goes through a copy, because an Add made during it can reallocate the vector and
    // move the stored listener.
    Listener l = listeners_[i];
    l(value);
    // A listener that removed itself leaves the next one at i.
    if (i < listeners_.size() && listeners_[i] == l) ++i;
  }
}

SoundManager& SoundManager::instance() {
  auto& s = Slot();
  if (!s) s.reset(new SoundManager());
  return *s;
}

// A reference obtained from instance() earlier is no longer valid after this.
void SoundManager::Reset() { Slot().reset(); }

SoundManager::SoundManager() : _soundValue(BaseProfile::SoundVolume()), _musicValue(BaseProfile::MusicVolume()) {}

// GameSound has no volume of its own and reads the sound volume; mutes are ignored.
float SoundManager::GetValueByType(SoundType type) const {
  return type == SoundType::Music ? _musicValue : _soundValue;
}

void SoundManager::SetSoundValue(float value) {
  // Listeners hear the new value before it is kept: they use what they are given.
  SoundChanged.Invoke(_soundMuted ? 0.f : value);
  GameSoundChanged.Invoke(_gameSoundMuted ? 0.f : value);
  _soundValue = value;
  BaseProfile::SetSoundVolume(value);
}

void SoundManager::SetMusicValue(float value) {
  MusicChanged.Invoke(_musicMuted ? 0.f : value);
  _musicValue = value;
  BaseProfile::SetMusicVolume(value);
}

void SoundManager::SetValueByType(float value, SoundType type) {
  if (type == SoundType::Music)
    SetMusicValue(value);
  else
    SetSoundValue(value);
}

void SoundManager::SetSoundMuted(bool m) {
  // The flag must change before the volume is sent again, since SetSoundValue reads it. At volume
  // 0.7, muting sends 0 to SoundChanged and unmuting sends 0.7, while 0.7 stays stored throughout.
  _soundMuted = m;
  ApplyMutesToMixer();
  SetSoundValue(_soundValue);
}

void SoundManager::SetGameSoundMuted(bool m) {
  _gameSoundMuted = m;
  ApplyMutesToMixer();
  SetSoundValue(_soundValue);
}

void SoundManager::SetMusicMuted(bool m) {
  _musicMuted = m;
  ApplyMutesToMixer();
  SetMusicValue(_musicValue);
}

SoundManager::ValueChanged& SoundManager::AddValueChangeByType(SoundType type, Listener handler) {
  switch (type) {
    case SoundType::Sound:
      SoundChanged.Add(std::move(handler));
      break;
    case SoundType::Music:
      MusicChanged.Add(std::move(handler));
      break;
    case SoundType::GameSound:
      GameSoundChanged.Add(std::move(handler));
      break;
  }
  return SoundChanged;
}

void SoundManager::PlaySoundAtPosition(const std::shared_ptr<const engine::AudioClip>& clip,
                                       const engine::Vector3& position, SoundType type) {
  if (!clip) return;
  engine::AudioSource::PlayClipAtPoint(clip, position, GetValueByType(type));
}

void SoundManager::ApplyMutesToMixer() const {
  engine::AudioMixer::SetMute(engine::AudioGroup::Interface, _soundMuted);
  engine::AudioMixer::SetMute(engine::AudioGroup::GameSounds, _gameSoundMuted);
  engine::AudioMixer::SetMute(engine::AudioGroup::Music, _musicMuted);
}

}  // namespace Game::Managers
