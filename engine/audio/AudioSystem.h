#pragma once
// The audio system: every playing voice's clock, the listener, attenuation, and
// the backend that renders. It advances once a frame, at the end of the frame
// (Phase::Cleanup), by the unscaled frame time: sounds run on while the game's
// time is paused, and stop only for the listener's pause or their own.
//
// Tests without a runtime make their own: engine::audio::AudioSystem audio(std::make_unique<SilentBackend>());
#include <memory>
#include <vector>

#include "engine/audio/Backend.h"
#include "engine/audio/Mixer.h"
#include "engine/math/Types.h"

namespace engine {
class AudioSource;
class AudioListener;
}  // namespace engine

namespace engine::audio {

class AudioSystem {
 public:
  explicit AudioSystem(std::unique_ptr<Backend> backend);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The newest live system, or null.
  static AudioSystem* Current();
  Backend& backend() { return *backend_; }

  // The audio clock: seconds of sound time since the system started.
  double dspTime() const { return dsp_; }
  void Update(double seconds);

  float listenerVolume = 1;
  bool listenerPaused = false;
  // Built-in defaults; the runtime's audio service loads data/sounds/mixer.json.
  MixerSettings mixer;

  // The gain a source's main clip plays at now (volume, mute, 3D attenuation,
  // its mixer group and the master, listener volume).
  float GainOf(const AudioSource& s, float volumeScale = 1) const;
  int voiceCount() const;
  // Voices taken over by newer ones at the voice limit, and new ones dropped there.
  int stolenCount() const { return stolen_; }
  int droppedCount() const { return dropped_; }

  // Voices belong to sources (AudioSource uses these). At the voice limit a
  // start takes over a voice of no higher priority (see Mixer.h); 0 when it is dropped.
  int Start(AudioSource* owner, AudioClipRef clip, double offset, float volumeScale, bool oneShot, double startAt);
  void Stop(int voice);
  void StopAll(const AudioSource* owner);
  bool Alive(int voice) const;
  bool AnyVoice(const AudioSource* owner) const;
  double Position(int voice) const;  // seconds into the clip
  void Seek(int voice, double seconds);
  void Pause(int voice, bool paused);
  // Every voice of the source: its main clip and its one-shots.
  void PauseAll(const AudioSource* owner, bool paused);
  bool Paused(int voice) const;

  void AddListener(AudioListener* l);
  void RemoveListener(AudioListener* l);

 private:
  struct Voice {
    int id = 0;
    AudioSource* owner = nullptr;
    AudioClipRef clip;
    double frames = 0;  // position in sample frames
    float volumeScale = 1;
    bool oneShot = false;
    bool paused = false;
    bool started = false;  // handed to the backend
    double startAt = 0;    // dsp time
  };
  Voice* Find(int id);
  const Voice* Find(int id) const;
  VoiceParams Params(const Voice& v, const Vector3& listenerPos, const Quaternion& listenerRot) const;
  void ListenerPose(Vector3& pos, Quaternion& rot) const;
  // Makes room for a voice of this priority; false when every voice outranks it.
  bool MakeRoom(int priority);
  void Ended(AudioSource* owner);

  std::unique_ptr<Backend> backend_;
  std::vector<Voice> voices_;
  std::vector<AudioListener*> listeners_;
  // Owners to tell that voices of theirs ended or were taken over; told at the
  // end of Update from notifying_, so a start inside a notification is safe.
  std::vector<AudioSource*> ended_;
  std::vector<AudioSource*> notifying_;
  int stolen_ = 0, dropped_ = 0;
  double dsp_ = 0;
  int nextId_ = 1;
  AudioSystem* previous_ = nullptr;
};

}  // namespace engine::audio
