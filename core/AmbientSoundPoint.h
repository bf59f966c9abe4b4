#pragma once
// A looping ambient zone (sea, traffic, a crowd). Half a second after it starts
// it borrows one sound source per entry from the pool and then looks for the
// player every half second. A sphere zone plays while the player is within
// SwitchingDistance and fades to each entry's minimum near its edge; a box zone
// plays from trigger entry to exit, and switches its trigger off when the
// player is far so that far zones cost no contact checks. A zone fades to its
// minimum while another zone of its own hierarchy plays, so an inner zone
// takes over from the outer one.
//
// In data: { "type": "AmbientSoundPoint", "CurrZoneType": "Sphere", "SwitchingDistance": 12,
//            "AmbiantPointPrefab": { "$template": "AmbientSoundSource" },
//            "AmbientPoints": [ { "Name": "Sea", "AmbientSound": { "$asset": "sounds/ambient_sea.wav" },
//                                 "MaxVolume": 0.8, "MinVolume": 0.05 } ] }
// The zone's hierarchy root needs a child "AudioSorses" for the sources.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/routine/Routine.h"

namespace engine {
class AudioSource;
class BoxCollider;
class Collider;
class SceneObject;

namespace reflect {
template <class S>
class FieldList;
}
}  // namespace engine

class AmbientSoundPoint : public engine::Behaviour {
 public:
  static constexpr const char* LayerName = "AmbiantSound";
  static constexpr const char* SourcesParentName = "AudioSorses";
  static constexpr float FadeSpeed = 0.5f;
  static constexpr float DetectionPeriod = 0.5f;
  static constexpr float MuteDistanceFactor = 0.9f;
  static constexpr float BoxTriggerMargin = 20;
  // A fade counts as done this close to its target.
  static constexpr float FadeTolerance = 0.001f;

  enum class ZoneType : int { Sphere = 0, Box = 1 };

  struct AmbientPoint {
    std::string Name;
    engine::Ref<engine::AudioSource> AudioSource;  // filled at set-up
    float CurrentVolume = 0;
    engine::AudioClipRef AmbientSound;
    float MaxVolume = 1;
    float MinVolume = 0;
    static void Reflect(engine::reflect::FieldList<AmbientPoint>& t);
  };

  // The layer number of LayerName; -1 until the first zone starts.
  static inline int ambiantSoundLayer = -1;
  static inline bool AllGizmos = false;

  ZoneType CurrZoneType = ZoneType::Sphere;
  engine::Ref<engine::BoxCollider> BoxTrigger;
  float SwitchingDistance = 10;
  engine::Vector3 BoxRect{0, 0, 0};
  engine::Ref<engine::SceneObject> AmbiantPointPrefab;
  std::vector<AmbientPoint> AmbientPoints;
  engine::Color GizmosColor{0, 1, 1, 1};

  bool IsPlaing = false;
  bool muting = false;
  // The game-sound channel's present value.
  float currentVolume = 1;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  void OnGameSoundChanged(float value);
  // One fade step of every entry towards its minimum (muting) or maximum;
  // true once every entry is there.
  bool Mute(bool toMinimum);
  // What the detection routine does every half second.
  void Detect();
  bool SetUpDone() const { return setUpDone_; }

 private:
  engine::Routine SetUpAndDetect();
  engine::Routine SoftStop();
  void SetUp();
  void MakeSourcePool();
  void PlayAll();
  void StopAll();

  // Held by their objects: a transform is part of its object.
  engine::Ref<engine::SceneObject> player;
  engine::Ref<engine::SceneObject> pointsParent;
  std::vector<engine::Ref<AmbientSoundPoint>> ambientSoundPoints;
  engine::RoutineHandle softStop_;
  bool setUpDone_ = false;
};
