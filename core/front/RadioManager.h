#pragma once
// The car radio: while the player sits in a car with a radio, the music
// source plays stations as if each had kept broadcasting while nobody
// listened: coming back to a station resumes its song where it would be now,
// or starts another somewhere in it when that song would have ended. The
// "Radio" axis changes the station once per press, on release.
#include <string>
#include <vector>

#include "core/RadioSwitch.h"
#include "engine/audio/AudioClip.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Sprite.h"

namespace engine {
class AudioSource;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace Game::GlobalComponent {

class RadioManager : public engine::Behaviour, public RadioSwitch {
 public:
  struct RadioStation {
    std::string Name;
    engine::ui::SpritePtr LogoSprite;
    std::vector<engine::AudioClipRef> AudioClips;
    int CurrentClipIndex = 0;
    bool StationEnabled = false;
    float LastTime = 0;
    float LastClipTime = 0;
    static void Reflect(engine::reflect::FieldList<RadioStation>& f);
  };

  // A song is never started or resumed closer than this to its end.
  static constexpr float ClipOffset = 1.5f;

  engine::Ref<engine::SceneObject> RadioPanel;
  engine::Ref<engine::ui::Image> RadioLogoImage;
  engine::Ref<engine::ui::Text> RadioNameText;
  std::vector<RadioStation> Stations;
  bool BlockRadio = false;
  int currentRadioIndex = 0;
  bool isPlay = false;
  float prevRadioInput = 0;

  // The radio created last; null when none lives.
  static RadioManager* Instance();

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void Update() override;

  void EnableRadio() override;
  // The player left the car (or the car lost its radio).
  void DisableRadio() override;
  // Off, as a timed quest's loop turns it, the car keeping its radio.
  void SwitchOff();
  void NextStation();
  void PrevStation();

  // Whether the car the player last got into asked for the radio (its data
  // says it has one): a timed quest's loop that ends in it gives the radio back.
  bool VehicleHasRadio() const { return vehicleHasRadio_; }

  // The source the radio plays through: the kept music source, or one on the
  // radio's own object in a scene started without the menu.
  engine::AudioSource* MusicSource() const;

  // Where a clip of that length starts for an offset: the offset kept clear of
  // the clip's end, or for 0 a random place before it.
  static float StartPosition(float offset, float clipLength);

 private:
  void EnableCurrentStation();
  void LeaveCurrentStation();
  void DrawAnotherClip(RadioStation& station);
  void StartClip(RadioStation& station, float offset);

  engine::Ref<engine::AudioSource> audioSource_;
  bool vehicleHasRadio_ = false;
};

}  // namespace Game::GlobalComponent

using Game::GlobalComponent::RadioManager;
