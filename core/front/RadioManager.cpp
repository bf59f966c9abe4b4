/*
 * Plays one station at a time through one music source and remembers for each where it was left.
 * EnableRadio picks a source and a random station; NextStation and PrevStation first stamp the old
 * station with the time and song position, then move currentRadioIndex, then let
 * EnableCurrentStation work out from the new station's stamps what to play. FixedUpdate follows a
 * finished song with another, and Update reads the axis. The code after Awake relies on Stations
 * holding at least one station and on currentRadioIndex lying inside it.
 */
#include "core/front/RadioManager.h"

#include <algorithm>
#include <stdexcept>

#include "core/front/BackgroundMusic.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/Controls.h"
#include "ui/InGameLogManager.h"

namespace Game::GlobalComponent {

namespace {
engine::Ref<RadioManager> instance;
}

void RadioManager::RadioStation::Reflect(engine::reflect::FieldList<RadioStation>& f) {
  f.Field("Name", &RadioStation::Name);
  f.Field("LogoSprite", &RadioStation::LogoSprite);
  f.Field("AudioClips", &RadioStation::AudioClips);
  f.Field("CurrentClipIndex", &RadioStation::CurrentClipIndex);
  f.Field("StationEnabled", &RadioStation::StationEnabled);
  f.Field("LastTime", &RadioStation::LastTime);
  f.Field("LastClipTime", &RadioStation::LastClipTime);
}

ENGINE_REFLECT(RadioManager, engine::Behaviour) {
  t.Field("RadioPanel", &RadioManager::RadioPanel);
  t.Field("RadioLogoImage", &RadioManager::RadioLogoImage);
  t.Field("RadioNameText", &RadioManager::RadioNameText);
  t.Field("Stations", &RadioManager::Stations);
  t.Field("BlockRadio", &RadioManager::BlockRadio);
  t.Field("currentRadioIndex", &RadioManager::currentRadioIndex);
  t.Field("isPlay", &RadioManager::isPlay);
  t.Field("prevRadioInput", &RadioManager::prevRadioInput);
  t.Method("EnableRadio", &RadioManager::EnableRadio);
  t.Method("DisableRadio", &RadioManager::DisableRadio);
  t.Method("NextStation", &RadioManager::NextStation);
  t.Method("PrevStation", &RadioManager::PrevStation);
}

RadioManager* RadioManager::Instance() { return instance.Get(); }

void RadioManager::Awake() {
  if (Stations.empty())
    throw std::runtime_error("RadioManager on \"" + gameObject()->name + "\": Stations holds no station");
  instance.Reset(this);
  RadioSwitch::SetInstance(this);
}

void RadioManager::OnDestroy() {
  // A radio created later may have taken both places already, so only this one's own entries are
  // cleared.
  if (instance.Get() == this) instance.Reset();
  if (RadioSwitch::Instance() == this) RadioSwitch::SetInstance(nullptr);
}

engine::AudioSource* RadioManager::MusicSource() const {
  if (BackgroundMusic* music = BackgroundMusic::instance.Get())
    if (engine::AudioSource* source = music->GetAudioSource()) return source;
  return GetComponent<engine::AudioSource>();
}

// An offset of exactly 0 asks for a random place, any other is clamped: for a 180-second clip the
// last start is 178.5, so 179 becomes 178.5 and 60 stays 60.
float RadioManager::StartPosition(float offset, float clipLength) {
  // A clip shorter than the margin has no room before its end: it starts at 0.
  const float top = std::max(0.0f, clipLength - ClipOffset);
  if (offset == 0) return engine::Random::Global().Range(0.0f, top);
  return std::clamp(offset, 0.0f, top);
}

void RadioManager::EnableRadio() {
  // Noted even when BlockRadio keeps the radio from starting, so VehicleHasRadio still tells about
  // the car.
  vehicleHasRadio_ = true;
  if (BlockRadio) return;
  if (engine::SceneObject* panel = RadioPanel.Get()) panel->SetActive(true);
  isPlay = true;
  audioSource_.Reset(MusicSource());
  // Without a source the radio still counts as on and shows the station's name and logo; StartClip
  // just returns.
  if (!audioSource_) engine::log::Warning("RadioManager on \"{}\": no music source to play", gameObject()->name);
  currentRadioIndex = engine::Random::Global().Range(0, static_cast<int>(Stations.size()));
  EnableCurrentStation();
}

void RadioManager::DisableRadio() {
  vehicleHasRadio_ = false;
  SwitchOff();
}

void RadioManager::SwitchOff() {
  if (!isPlay) return;
  if (engine::SceneObject* panel = RadioPanel.Get()) panel->SetActive(false);
  isPlay = false;
  if (engine::AudioSource* source = audioSource_.Get(); source && source->isPlaying()) source->Stop();
}

void RadioManager::DrawAnotherClip(RadioStation& station) {
  const int n = static_cast<int>(station.AudioClips.size());
  // With a single clip the loop below could never find a different index and would not end.
  if (n <= 1) {
    station.CurrentClipIndex = 0;
    return;
  }
  int next = station.CurrentClipIndex;
  while (next == station.CurrentClipIndex) next = engine::Random::Global().Range(0, n);
  station.CurrentClipIndex = next;
}

void RadioManager::StartClip(RadioStation& station, float offset) {
  engine::AudioSource* source = audioSource_.Get();
  if (!source) return;
  // The list must not be empty here, or the upper bound would be -1; EnableCurrentStation checks
  // that first.
  station.CurrentClipIndex = std::clamp(station.CurrentClipIndex, 0, static_cast<int>(station.AudioClips.size()) - 1);
  const engine::AudioClipRef& clip = station.AudioClips[station.CurrentClipIndex];
  if (!clip) {
    engine::log::Error("RadioManager on \"{}\": station \"{}\" AudioClips[{}] is not set", gameObject()->name,
                       station.Name, station.CurrentClipIndex);
    return;
  }
  if (source->clip != clip) {
    // Another song: what played before ends here.
    source->Stop();
    source->clip = clip;
  }
  // A source already playing this clip only jumps to the new place.
  source->SetTime(StartPosition(offset, clip->length()));
  if (!source->isPlaying()) source->Play();
}

void RadioManager::EnableCurrentStation() {
  RadioStation& station = Stations[currentRadioIndex];
  if (engine::ui::Image* logo = RadioLogoImage.Get()) logo->sprite = station.LogoSprite;
  if (engine::ui::Text* name = RadioNameText.Get()) name->text = station.Name;
  if (InGameLogManager::HasInstance())
    InGameLogManager::Instance()->RegisterNewMessage(MessageType::RadioName, station.Name);
  if (station.AudioClips.empty()) {
    if (engine::AudioSource* source = audioSource_.Get(); source && source->isPlaying()) source->Stop();
    return;
  }
  const float now = static_cast<float>(engine::Time::fixedTime());
  const float away = now - station.LastTime;
  station.CurrentClipIndex = std::clamp(station.CurrentClipIndex, 0, static_cast<int>(station.AudioClips.size()) - 1);
  const engine::AudioClipRef& current = station.AudioClips[station.CurrentClipIndex];
  // An unset clip counts as length 0, which fails the test below and draws another.
  const float length = current ? current->length() : 0.0f;
  const float p = station.LastClipTime;
  // Take a 200-second song left at 50: after 60 seconds away 61.5 is less than 150, so it resumes
  // at 110. After 149 seconds 150.5 is not, and another song starts at a random place.
  if (away + ClipOffset < length - p) {
    // The song left would still be on now.
    const float offset = away + p;
    // A station not yet visited has no song to resume, so one is drawn; StartPosition fits the
    // offset to its length.
    if (!station.StationEnabled) DrawAnotherClip(station);
    StartClip(station, offset);
  } else {
    DrawAnotherClip(station);
    StartClip(station, 0);
  }
  station.StationEnabled = true;
}

void RadioManager::LeaveCurrentStation() {
  RadioStation& station = Stations[currentRadioIndex];
  station.LastTime = static_cast<float>(engine::Time::fixedTime());
  engine::AudioSource* source = audioSource_.Get();
  station.LastClipTime = source ? source->time() : 0.0f;
}

void RadioManager::NextStation() {
  LeaveCurrentStation();
  currentRadioIndex = currentRadioIndex + 1 >= static_cast<int>(Stations.size()) ? 0 : currentRadioIndex + 1;
  EnableCurrentStation();
}

void RadioManager::PrevStation() {
  LeaveCurrentStation();
  currentRadioIndex = currentRadioIndex - 1 < 0 ? static_cast<int>(Stations.size()) - 1 : currentRadioIndex - 1;
  EnableCurrentStation();
}

void RadioManager::FixedUpdate() {
  if (!isPlay) return;
  engine::AudioSource* source = audioSource_.Get();
  RadioStation& station = Stations[currentRadioIndex];
  if (source && !source->isPlaying() && !station.AudioClips.empty()) {
    // The station's next song, from its start.
    DrawAnotherClip(station);
    const engine::AudioClipRef& clip = station.AudioClips[station.CurrentClipIndex];
    // The source stays stopped, so the next step draws again.
    if (!clip) return;
    source->clip = clip;
    source->Play();
  }
}

void RadioManager::Update() {
  if (!isPlay) return;
  const float a = Controls::GetAxis("Radio");
  // The change happens on the return to 0, by the sign of the last value: 0, 1, 1, 0 gives one
  // NextStation, however long the axis is held. A swing from 1 to -1 without a 0 between them
  // counts only as -1.
  if (a == 0) {
    if (prevRadioInput > 0)
      NextStation();
    else if (prevRadioInput < 0)
      PrevStation();
  }
  prevRadioInput = a;
}

}  // namespace Game::GlobalComponent
