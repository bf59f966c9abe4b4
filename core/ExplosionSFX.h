#pragma once
// The look and sound of an explosion. Callers hand it where the blast is and,
// when the blast has a particle template of its own, that template: a pooled
// copy is placed there and taken back after PrefabDestructTime seconds of game
// time (by the effect's own update: switched off, it keeps its copies out).
// Without a template the effect's own emitters are moved there and burst once.
// The sound is the given clip, or a random clip of the Explosion kind.
//
//   if (auto* fx = ExplosionSFX::Instance()) fx->Emit(centre, explosionParticles);
//   if (auto* fx = ExplosionSFX::Instance()) fx->Emit(centre, nullptr, ownClip, 0.7f);
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class ParticleEmitter;
class SceneObject;
}  // namespace engine

namespace Game::Character::Extras {

class ExplosionSFX : public engine::Behaviour {
 public:
  float PrefabDestructTime = 3;
  // Every emitter below the object, gathered at creation.
  std::vector<engine::Ref<engine::ParticleEmitter>> emmiters;
  // The template of the last emission (null when it had none).
  engine::Ref<engine::SceneObject> ExplosionPrefab;

  // The last one created; null when the scene has none.
  static ExplosionSFX* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void Emit(const engine::Vector3& position, const engine::SceneObject* explosionPrefab);
  void Emit(const engine::Vector3& position, const engine::SceneObject* explosionPrefab,
            const engine::AudioClipRef& customSound, float customVolume);

 private:
  struct Placed {
    engine::Ref<engine::SceneObject> copy;
    double returnAt;
  };
  // Kept here rather than as one delayed-return routine per blast: a volley of
  // rockets costs no allocation once the list has grown to its peak.
  std::vector<Placed> placed_;
};

}  // namespace Game::Character::Extras
