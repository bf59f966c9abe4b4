#pragma once
// Markers that classify colliders for the camera: ignored (for some camera
// modes, or for all) and see-through (faded instead of pushing the camera in).
#include <vector>

#include "camera/ModesType.h"
#include "engine/object/Behaviour.h"

namespace Game::Character::CollisionSystem {

class IgnoreCollision : public engine::Behaviour {
 public:
  std::vector<Modes::Type> NeededCameraMods;
  // True when no modes are listed, or the camera's current mode is one of them.
  bool IsWorkingForCurrentCamera() const;
};

class TransparentCollision : public engine::Behaviour {};

}  // namespace Game::Character::CollisionSystem
