#pragma once
// What one hit-scan cast found. The aiming component owns a single one and
// every cast overwrites it, so a caller reads it before the next cast.
#include "engine/math/Types.h"

namespace engine {
class SceneObject;
}
class HitEntity;

namespace Game::Character::CharacterController {

enum class TargetType : int { Enemy = 0, Default = 1, UseObject = 2, None = 3 };

struct CastResult {
  engine::SceneObject* TargetObject = nullptr;
  engine::Vector3 HitPosition{0, 0, 0};
  ::Game::Character::CharacterController::TargetType TargetType = TargetType::None;
  ::HitEntity* HitEntity = nullptr;
  engine::Vector3 HitVector{0, 0, 1};
  float RayLength = 0;
};

}  // namespace Game::Character::CharacterController
