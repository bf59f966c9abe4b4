/*
 * Keeps one audio source across scene loads and shares it between a random playlist and a looping
 * quest clip. Awake either makes this object the kept instance, listening for music volume changes
 * and scene loads, or destroys it as a duplicate. playClips, worked out again on each scene load,
 * decides whether FixedUpdate refills an idle source through PlayOther. The quest methods take
 * over the same source and block the radio from PlayTimeQuestClip until StopTimeQuestClip.
 */
#include "core/front/BackgroundMusic.h"

#include "core/BaseProfile.h"
#include "core/SoundManager.h"
#include "core/front/RadioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneManager.h"
#include "player/PlayerInteractionsManager.h"
#include "ui/Constants.h"
#include "ui/PerformanceDetectingManager.h"

using Game::Managers::SoundManager;

ENGINE_REFLECT(BackgroundMusic, engine::Behaviour) {
  t.Field("Clips", &BackgroundMusic::Clips);
  t.Field("TimeQuestClip", &BackgroundMusic::TimeQuestClip);
  t.Field("PlayBackgroundInGameScene", &BackgroundMusic::PlayBackgroundInGameScene);
  t.Field("MusicVolumeFactor", &BackgroundMusic::MusicVolumeFactor);
  t.Field("playClips", &BackgroundMusic::playClips);
  t.Method("PlayTimeQuestClip", &BackgroundMusic::PlayTimeQuestClip);
  t.Method("StopTimeQuestClip", &BackgroundMusic::StopTimeQuestClip);
  t.Method("PlayOther", &BackgroundMusic::PlayOther);
}

bool BackgroundMusic::ComputePlayClips() {
  const engine::Scene* active = engine::SceneManager::GetActiveScene();
  return active && active->name == Constants::SceneName(Constants::Scenes::Menu) &&
         BaseProfile::ResolveValue<bool>(PerformanceDetectingManager::DetectedKey, false);
}

void BackgroundMusic::Awake() {
  playClips = ComputePlayClips();
  if (BackgroundMusic* kept = instance.Get(); kept && kept != this) {
    engine::World::Destroy(gameObject());
    return;
  }
  engine::World::Get().DontDestroyOnLoad(gameObject());
  _thisAudio.Reset(GetComponent<engine::AudioSource>());
  SoundManager& sounds = SoundManager::instance();
  if (engine::AudioSource* source = _thisAudio.Get())
    source->volume = MusicVolumeFactor * (sounds.MusicMuted() ? 0.0f : sounds.GetMusicValue());
  sounds.MusicChanged.Add({this, &BackgroundMusic::OnMusicChanged});
  sceneLoaded_ = engine::SceneManager::AddSceneLoaded([this](const std::string&) {
    playClips = ComputePlayClips();
    // Stopping leaves the source idle: where playClips is now true the next FixedUpdate picks a
    // clip, elsewhere the old scene's music ends here.
    if (engine::AudioSource* source = GetAudioSource()) source->Stop();
  });
  instance.Reset(this);
  kept_ = true;
}

void BackgroundMusic::OnDestroy() {
  // Only the kept one listens; a copy that removed itself has nothing to undo.
  if (!kept_) return;
  // The handler captured this object, so it must be unregistered before the object goes away.
  engine::SceneManager::RemoveSceneLoaded(sceneLoaded_);
  SoundManager::instance().MusicChanged.Remove({this, &BackgroundMusic::OnMusicChanged});
  if (instance.Get() == this) instance.Reset();
}

// The factor scales whatever volume is passed: 0.8 with the default factor of 0.5 sets the source
// to 0.4.
void BackgroundMusic::OnMusicChanged(float value) {
  if (engine::AudioSource* source = _thisAudio.Get()) source->volume = MusicVolumeFactor * value;
}

engine::AudioSource* BackgroundMusic::GetAudioSource() const {
  if (engine::AudioSource* source = _thisAudio.Get()) return source;
  return GetComponent<engine::AudioSource>();
}

void BackgroundMusic::FixedUpdate() {
  if (!playClips) return;
  engine::AudioSource* source = GetAudioSource();
  if (source && !source->isPlaying()) PlayOther();
}

void BackgroundMusic::PlayOther() {
  engine::AudioSource* source = GetAudioSource();
  if (!source || Clips.empty()) return;
  const int n = static_cast<int>(Clips.size());
  int r = engine::Random::Global().Range(0, n);
  // Avoids playing the same clip twice running by stepping to its neighbour: of three clips,
  // drawing 2 while 2 is loaded gives (2 + 1) % 3 = 0. A single clip steps back to itself and
  // repeats.
  if (source->clip == Clips[r]) r = (r + 1) % n;
  source->clip = Clips[r];
  source->Play();
}

void BackgroundMusic::PlayTimeQuestClip() {
  RadioManager* radio = RadioManager::Instance();
  if (radio) {
    radio->SwitchOff();
    radio->BlockRadio = true;
  }
  engine::AudioSource* source = GetAudioSource();
  if (!source) return;
  // The clip is swapped only when it differs, so a repeated call lets a quest loop that is already
  // playing run on without a restart.
  if (source->clip != TimeQuestClip) {
    source->Stop();
    source->clip = TimeQuestClip;
  }
  source->loop = true;
  if (!source->isPlaying()) source->Play();
}

void BackgroundMusic::StopTimeQuestClip() {
  RadioManager* radio = RadioManager::Instance();
  if (radio) radio->BlockRadio = false;
  if (engine::AudioSource* source = GetAudioSource()) {
    source->Stop();
    // A source left looping would not fall idle, and FixedUpdate would then never move the
    // playlist on.
    source->loop = false;
  }
  const PlayerInteractionsManager* player = PlayerInteractionsManager::Instance();
  // The block was lifted above, before this, so the radio is free when it is turned back on for a
  // player sitting in a vehicle that has one.
  if (radio && player && player->sitInVehicle && radio->VehicleHasRadio()) radio->EnableRadio();
}
