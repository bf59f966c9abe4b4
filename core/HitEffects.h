#pragma once
// The two bursts every damaged entity shows where it was hit: blood for
// people, sparks for metal. Each is one object in the scene whose emitters are
// moved to the hit and burst once; blood may instead take a decal template from
// the pool that stays for DestructPrefabTime seconds.
//
//   if (auto* blood = BloodHitEffect::Instance()) blood->Emit(hitPos);
#include <vector>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class ParticleEmitter;
class SceneObject;
}  // namespace engine

class BaseHitEffect : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::ParticleEmitter>> emmiters;

  void Awake() override;
  virtual void Emit(const engine::Vector3& position);

 protected:
  void EmitAll();
};

namespace Game::Character::Extras {

class BloodHitEffect : public BaseHitEffect {
 public:
  static constexpr float DestructPrefabTime = 5;
  std::vector<engine::Ref<engine::SceneObject>> BloodSFXPrefabs;

  // The last one created; null when the scene has none.
  static BloodHitEffect* Instance();
  void Awake() override;
  void OnDestroy() override;
  void Emit(const engine::Vector3& position) override;
};

class SparksHitEffect : public BaseHitEffect {
 public:
  static SparksHitEffect* Instance();
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Character::Extras
