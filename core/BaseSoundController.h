#pragma once
// Keeps the audio source beside it at the configured volume: its own factor
// times the sound volume (times the music volume for a music player), and
// follows the sound channel's changes (the game-sound channel, muted while the
// game is paused, for in-game sounds).
#include "engine/object/Behaviour.h"

class BaseSoundController : public engine::Behaviour {
 public:
  float VolumeEffect = 1;
  bool IsInGameSound = false;
  bool IsMusicPlayer = false;

  void Awake() override;

  void OnVolumeChanged(float value);
};
