/*
 * Links the settings widgets to SoundManager. Toggle and slider actions go through ToggleAction or
 * the volume setters into SoundManager, which stores the value and calls its listeners. Each
 * toggle is such a listener and redraws itself from the value it hears, while the slider
 * controller only reads its channel's volume once, at creation.
 */
#include "core/SoundSettingsControls.h"

#include "engine/reflect/Registry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using Game::Managers::SoundManager;

ENGINE_ENUM(SoundManager::SoundType, {"Sound", SoundManager::SoundType::Sound},
            {"Music", SoundManager::SoundType::Music}, {"GameSound", SoundManager::SoundType::GameSound});

ENGINE_REFLECT(SoundButtonToggle, engine::Behaviour) {
  t.Field("ValueSlider", &SoundButtonToggle::ValueSlider);
  t.Field("Type", &SoundButtonToggle::Type);
  t.Method("ToggleAction", &SoundButtonToggle::ToggleAction);
}

ENGINE_REFLECT(SoundSliderController, engine::Behaviour) { t.Field("SoundType", &SoundSliderController::SoundType); }

ENGINE_REFLECT(LocalSoundManager, engine::Behaviour) {
  t.Method("SetSoundVolume", &LocalSoundManager::SetSoundVolume);
  t.Method("SetMusicVolume", &LocalSoundManager::SetMusicVolume);
}

void SoundButtonToggle::Awake() {
  SoundManager::instance().AddValueChangeByType(Type, {this, &SoundButtonToggle::OnValueChanged});
}

void SoundButtonToggle::Start() { OnValueChanged(SoundManager::instance().GetValueByType(Type)); }

void SoundButtonToggle::OnValueChanged(float value) {
  // Shown without notifying: the toggle mirrors the setting, it does not change it.
  if (engine::ui::Toggle* toggle = GetComponent<engine::ui::Toggle>()) toggle->SetIsOnWithoutNotify(value > 0);
}

void SoundButtonToggle::ToggleAction(bool isChecked) {
  SoundManager& sounds = SoundManager::instance();
  float value = 0;
  if (isChecked) {
    value = sounds.GetValueByType(Type);
    // Switching off stores 0, so the earlier level is not remembered here: a channel at 0 comes
    // back at 0.5, while one already at 0.3 keeps 0.3.
    if (value <= 0) value = UnmutedDefault;
  }
  sounds.SetValueByType(value, Type);
  engine::ui::Slider* slider = ValueSlider.Get();
  if (!slider) return;
  // The slider moves only when it disagrees with the toggle, so a level above 0 is left alone on
  // switching on.
  if (!isChecked && slider->value() > 0)
    slider->SetValue(0);
  else if (isChecked && slider->value() == 0.f)
    slider->SetValue(value);
}

void SoundSliderController::Awake() {
  // Set without notifying, so that showing the stored volume is not taken for a change by the
  // user.
  if (engine::ui::Slider* slider = GetComponent<engine::ui::Slider>())
    slider->SetValueWithoutNotify(SoundManager::instance().GetValueByType(SoundType));
}

void LocalSoundManager::Start() {
  SoundManager& sounds = SoundManager::instance();
  SetSoundVolume(sounds.GetSoundValue());
  SetMusicVolume(sounds.GetMusicValue());
}

void LocalSoundManager::SetSoundVolume(float value) { SoundManager::instance().SetSoundValue(value); }
void LocalSoundManager::SetMusicVolume(float value) { SoundManager::instance().SetMusicValue(value); }
