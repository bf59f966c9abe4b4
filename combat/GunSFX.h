#pragma once
// A shared muzzle or trace effect: the particle emitters below one object, moved
// to where a shot happens and made to emit once. The scene keeps a handful of
// these instead of an effect on every weapon.
#include <vector>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class ParticleEmitter;
}

namespace Game::Character::CharacterController {

class GunSFX : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::ParticleEmitter>> emmiters;

  void Awake() override;
  void Emit(const engine::Vector3& position, const engine::Vector3& direction);
};

}  // namespace Game::Character::CharacterController
