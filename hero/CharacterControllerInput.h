#pragma once
// The one-step movement command a humanoid hands its locomotion controller
// every physics step. It shares its short name with the input slot of the
// controls, so it is always written with its namespace.
#include "engine/math/Types.h"
#include "hero/AttackState.h"

namespace Game::Character::CharacterController {

struct Input {
  engine::Vector3 camMove{0, 0, 0};    // wanted world move, scaled by stick deflection; horizontal
  engine::Vector3 inputMove{0, 0, 0};  // raw stick: x strafe, y forward
  engine::Vector3 lookPos{0, 0, 0};    // the world point looked and aimed at
  bool crouch = false;
  bool jump = false;
  bool die = false;
  bool reset = false;
  bool smoothAimRotation = false;
  bool aimTurn = false;
  bool sprint = false;
  bool shootRope = false;
  bool fly = false;
  // The humanoid's own record, not a copy.
  ::AttackState* AttackState = nullptr;
};

}  // namespace Game::Character::CharacterController
