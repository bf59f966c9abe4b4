#pragma once
// The hero's own surface sensor, which the locomotion controller stands on. It
// also tells the camera's underwater look where the water surface is.
#include <vector>

#include "engine/object/Object.h"
#include "hero/SurfaceSensor.h"

class Player;
namespace Game::GlobalComponent {
class UnderwaterEffect;
}

class PlayerSurfaceSensor : public SurfaceSensor {
 public:
  engine::Ref<Player> player;  // the hero it is under, found when not set

  void Awake() override;
  void Start() override;
  void CheckSurface() override;
  // Forgets what was under him, but not a water volume he is still inside:
  // the physics reports no second entry into it.
  void Reset() override;

 private:
  engine::Ref<Game::GlobalComponent::UnderwaterEffect> underwaterEffect;
  std::vector<engine::Collider*> overlaps;
};
