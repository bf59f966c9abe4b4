#pragma once
// The game's two volumes (sounds, music) and three mutes, for the whole run.
// Every change is stored in the profile at once and announced to the channel's
// listeners; whatever plays something reads the value when it starts and then
// follows the events. A listener bound to an engine object is held weakly: once
// the object is gone it is skipped and dropped, so scenes come and go freely.
//
//   SoundManager::instance().AddValueChangeByType(SoundManager::SoundType::GameSound,
//                                                 {this, &PointSound::OnVolume});
#include <memory>
#include <vector>

#include "core/Delegate.h"
#include "engine/math/Types.h"

namespace engine {
class AudioClip;
}

namespace Game::Managers {

class SoundManager {
 public:
  enum class SoundType : int { Sound = 0, Music = 1, GameSound = 2 };

  using Listener = Delegate<void(float)>;
  // One channel's change event: the new effective volume (0 while muted).
  class ValueChanged {
   public:
    void Add(Listener l);
    void Remove(const Listener& l);
    void Invoke(float value);
    int count() const { return static_cast<int>(listeners_.size()); }

   private:
    std::vector<Listener> listeners_;
  };

  ValueChanged SoundChanged, GameSoundChanged, MusicChanged;

  // The one manager; made (with both volumes loaded from the profile) on first use.
  static SoundManager& instance();
  // Drops the manager: the next use reloads the volumes from the profile store.
  // For a preferences store opened anew (tools, tests); listeners are dropped.
  static void Reset();

  float GetSoundValue() const { return _soundValue; }
  float GetMusicValue() const { return _musicValue; }
  float GetValueByType(SoundType type) const;

  void SetSoundValue(float value);
  void SetMusicValue(float value);
  void SetValueByType(float value, SoundType type);

  bool SoundMuted() const { return _soundMuted; }
  void SetSoundMuted(bool m);
  bool GameSoundMuted() const { return _gameSoundMuted; }
  void SetGameSoundMuted(bool m);
  bool MusicMuted() const { return _musicMuted; }
  void SetMusicMuted(bool m);

  // Another type adds nothing. Returns SoundChanged, as callers never use it.
  ValueChanged& AddValueChangeByType(SoundType type, Listener handler);

  // Once, at the type's stored volume (mutes are not applied).
  void PlaySoundAtPosition(const std::shared_ptr<const engine::AudioClip>& clip, const engine::Vector3& position,
                           SoundType type);

 private:
  SoundManager();
  // The engine mixer's groups follow the mutes, so sounds that never listen
  // (one-shots, foreign sources) fall silent with their channel too.
  void ApplyMutesToMixer() const;

  bool _soundMuted = false, _gameSoundMuted = false, _musicMuted = false;
  float _soundValue = 1, _musicValue = 1;
};

}  // namespace Game::Managers
