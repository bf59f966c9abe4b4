#pragma once
// A sound on a scene object: its clip looped or once, one-shots over it, 2D or
// 3D with distance attenuation.
//
// In data: { "type": "AudioSource", "clip": { "$asset": "sounds/engine.wav" }, "loop": true,
//            "volume": 0.8, "spatialBlend": 1, "minDistance": 2, "maxDistance": 60,
//            "group": "GameSounds", "priority": 128 }
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/object/Behaviour.h"

namespace engine {

namespace audio {
class AudioSystem;
}

// Logarithmic: full volume inside minDistance, then minDistance / distance,
// held from maxDistance on. Linear: from full at minDistance to silence at maxDistance.
enum class AudioRolloffMode { Logarithmic, Linear };

class AudioSource : public Behaviour {
 public:
  AudioClipRef clip;
  bool playOnAwake = true;
  bool loop = false;
  float volume = 1;
  float pitch = 1;
  bool mute = false;
  float spatialBlend = 0;  // 0: 2D, 1: fully 3D
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  bool ignoreListenerPause = false;
  // The mixer group it plays into (see Mixer.h).
  AudioGroup group = AudioGroup::GameSounds;
  // 0 (most important) to 256; at the voice limit a voice gives way only to one of its own priority or higher.
  int priority = 128;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Play();
  void PlayDelayed(float seconds);
  // Starts when the audio clock reaches dspTime (see AudioSystem::dspTime).
  void PlayScheduled(double dspTime);
  void Stop();
  // Pauses (resumes) the main clip and every one-shot playing over it.
  void Pause();
  void UnPause();
  // Plays the clip once over whatever plays, with this source's settings.
  void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
  // A temporary object at the point that plays the clip in 3D and goes when it ends.
  static AudioSource* PlayClipAtPoint(const AudioClipRef& clip, const Vector3& position, float volume = 1);

  // The main clip or a one-shot is playing (or scheduled); false while paused.
  bool isPlaying() const;
  // Seconds into the main clip; setting it seeks. Set while stopped, it is
  // where the next Play starts (and what is read back until then); Stop and
  // Play forget it.
  float time() const;
  void SetTime(float seconds);
  int timeSamples() const;
  void SetTimeSamples(int samples);
  // The gain the main clip plays at from where the listener is now.
  float EffectiveGain() const;

 private:
  friend class audio::AudioSystem;
  void OnVoicesEnded();
  int voice_ = 0;
  float startTime_ = 0;  // set while stopped
  bool destroyWhenDone_ = false;
};

}  // namespace engine
