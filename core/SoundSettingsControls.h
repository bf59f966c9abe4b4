#pragma once
// The settings screen's links between the sound settings and the UI toolkit:
// an on/off toggle per channel, a slider that shows a channel's volume, and the
// screen's volume setters bound to the sliders' value-changed events.
#include "core/SoundManager.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine::ui {
class Slider;
}

class SoundButtonToggle : public engine::Behaviour {
 public:
  // The volume a toggle switched on gives a channel that was silent.
  static constexpr float UnmutedDefault = 0.5f;

  engine::Ref<engine::ui::Slider> ValueSlider;
  Game::Managers::SoundManager::SoundType Type = Game::Managers::SoundManager::SoundType::Sound;

  void Awake() override;
  void Start() override;

  void ToggleAction(bool isChecked);
  void OnValueChanged(float value);
};

class SoundSliderController : public engine::Behaviour {
 public:
  Game::Managers::SoundManager::SoundType SoundType = Game::Managers::SoundManager::SoundType::Sound;

  void Awake() override;
};

class LocalSoundManager : public engine::Behaviour {
 public:
  // Sends the stored volumes, so every listener of the screen's scene hears the
  // current values (a muted channel hears 0).
  void Start() override;
  void SetSoundVolume(float value);
  void SetMusicVolume(float value);
};
