#pragma once
// The ears of the scene (usually on the camera): sources are heard from its
// pose. Volume and pause are global, as the game's pause panel and sound
// settings need them.
#include "engine/object/Behaviour.h"

namespace engine {

class AudioListener : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;

  static float volume();
  static void SetVolume(float v);
  // Pauses every source except those that ignore the listener's pause.
  static bool pause();
  static void SetPause(bool paused);
};

}  // namespace engine
