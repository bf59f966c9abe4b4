#pragma once
// One-shot sounds at world points. Each sound borrows a sound-source object
// from the pool, plays one clip on it and hands it back when the clip has
// ended (in game time, so a paused game keeps its sounds out). New sounds
// start at the game-sound volume times the manager's own factor; a sound
// already playing keeps the volume it started with.
//
//   if (auto* sounds = PointSoundManager::Instance())
//     sounds->PlaySoundAtPoint(hitPoint, TypeOfSound::KickCar);
//
// In data: { "type": "PointSoundManager", "pointSound": { "$template": "PointSound" },
//            "SamplePointSound3D": { "$template": "PointSound3D" }, "Volume": 0.8, "PooledSources": 16,
//            "AudioClips": [ { "name": "Boom", "clip": { "$asset": "sounds/explosion.wav" },
//                              "volume": 1, "type": "Explosion" } ] }
#include <string>
#include <vector>

#include "core/TypeOfSound.h"
#include "engine/audio/AudioClip.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class SceneObject;
namespace reflect {
template <class S>
class FieldList;
}
}  // namespace engine

namespace Game::GlobalComponent {

class PointSoundManager : public engine::Behaviour {
 public:
  struct AudioClipConfig {
    std::string name;
    engine::Ref<engine::SceneObject> specificPointSound;  // null: the manager's pointSound
    engine::AudioClipRef clip;
    float volume = 1;
    TypeOfSound type = TypeOfSound::None;
    static void Reflect(engine::reflect::FieldList<AudioClipConfig>& t);
  };

  engine::Ref<engine::SceneObject> pointSound;
  engine::Ref<engine::SceneObject> SamplePointSound3D;
  float Volume = 1;
  std::vector<AudioClipConfig> AudioClips;
  // Sound sources made at once for each template the first time it plays, so a
  // burst of sounds (a volley of blasts) takes them ready-made instead of
  // building copies while it plays.
  int PooledSources = 16;
  // Volume times the game-sound channel's present value (0 while muted).
  float currentVolume = 1;

  // The first manager created; null (with an error logged) when there is none.
  static PointSoundManager* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // A random clip of the kind; "Wrong type" when the list has none.
  void PlaySoundAtPoint(const engine::Vector3& position, TypeOfSound type);
  void PlaySoundAtPoint(const engine::Vector3& position, const engine::AudioClipRef& clip, float soundVolume);
  // The last entry of that name; "Wrong sound name" when none (or it has no clip).
  void PlaySoundAtPoint(const engine::Vector3& position, const std::string& soundName);
  void PlayCustomClipAtPoint(const engine::Vector3& position, const engine::AudioClipRef& clip,
                             const engine::SceneObject* specificPointSound);
  void Play3DSoundOnPoint(const engine::Vector3& position, const engine::AudioClipRef& clip);
  void PlaySound(const engine::AudioClipRef& clip, const engine::Vector3& position, float volume,
                 const engine::SceneObject* specificPointSound);

  void OnGameSoundChanged(float value);

  // Sound objects still out, waiting for their clip to end.
  int PlayingCount() const { return static_cast<int>(playing_.size()); }

 private:
  struct Playing {
    engine::Ref<engine::SceneObject> object;
    double returnAt;
  };
  // Kept here rather than as one routine per sound: a burst of hits or
  // footsteps costs no allocation once the list has grown to its peak.
  std::vector<Playing> playing_;
};

}  // namespace Game::GlobalComponent
