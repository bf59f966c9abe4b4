#pragma once
// The game's one music source. Made in the menu scene and kept for the rest
// of the run (later copies remove themselves): in the menu it plays a random
// playlist once the first-run benchmark is done; elsewhere it is silent unless
// a timed quest plays its loop or the car radio borrows it.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class AudioSource;
}

class BackgroundMusic : public engine::Behaviour {
 public:
  static inline engine::Ref<BackgroundMusic> instance;

  std::vector<engine::AudioClipRef> Clips;
  engine::AudioClipRef TimeQuestClip;
  bool PlayBackgroundInGameScene = false;
  float MusicVolumeFactor = 0.5f;
  bool playClips = false;

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  engine::AudioSource* GetAudioSource() const;
  void PlayTimeQuestClip();
  void StopTimeQuestClip();
  void PlayOther();
  void OnMusicChanged(float value);

  // The playlist runs only in the menu, and only once the benchmark has run.
  static bool ComputePlayClips();

 private:
  engine::Ref<engine::AudioSource> _thisAudio;
  int sceneLoaded_ = 0;
  bool kept_ = false;
};
