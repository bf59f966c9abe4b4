/*
 * Sets the volume of the audio source beside it once in Awake, then again whenever the sound
 * channel it subscribed to there reports a change. Both paths multiply VolumeEffect by the sound
 * volume, and a music player also multiplies by the music volume: 0.5 * 0.8 * 0.5 gives 0.2.
 */
#include "core/BaseSoundController.h"

#include "core/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/Registry.h"

using Game::Managers::SoundManager;

ENGINE_REFLECT(BaseSoundController, engine::Behaviour) {
  t.Field("VolumeEffect", &BaseSoundController::VolumeEffect);
  t.Field("IsInGameSound", &BaseSoundController::IsInGameSound);
  t.Field("IsMusicPlayer", &BaseSoundController::IsMusicPlayer);
}

void BaseSoundController::Awake() {
  engine::AudioSource* source = GetComponent<engine::AudioSource>();
  // Without a source it does not subscribe either, so a source added later is not followed.
  if (!source) return;
  SoundManager& sounds = SoundManager::instance();
  source->volume = sounds.GetSoundValue() * VolumeEffect;
  if (IsMusicPlayer) source->volume *= sounds.GetMusicValue();
  (IsInGameSound ? sounds.GameSoundChanged : sounds.SoundChanged).Add({this, &BaseSoundController::OnVolumeChanged});
}

void BaseSoundController::OnVolumeChanged(float value) {
  engine::AudioSource* source = GetComponent<engine::AudioSource>();
  if (!source) return;
  source->volume = VolumeEffect * value;
  if (IsMusicPlayer) source->volume *= SoundManager::instance().GetMusicValue();
}
