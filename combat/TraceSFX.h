#pragma once
// The one bullet-trace effect of the scene, emitted along each shot of a weapon
// that shows traces.
#include "combat/GunSFX.h"

namespace Game::Weapons {

class TraceSFX : public Game::Character::CharacterController::GunSFX {
 public:
  // The registered trace (the last one created), or null.
  static TraceSFX* Instance();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Weapons
