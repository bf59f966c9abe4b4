#pragma once
// The input slots' kinds, their groups and the input presets.

namespace Game::Character::Input {

// The slot index equals the value.
enum class InputType : int {
  Pan = 0,
  Zoom = 1,
  Rotate = 2,
  Move = 3,
  Reset = 4,
  Aim = 5,
  Fire = 6,
  Crouch = 7,
  Walk = 8,
  Sprint = 9,
  Jump = 10,
  Die = 11,
  WaypointPos = 12,
  ShootRope = 13,
  MeleeArm = 14,
  MeleeFoot = 15,
  Fly = 16,
  Action = 17,
  InputLast = 18,
};
inline constexpr int InputSlotCount = 19;

// CameraMove: slots 0 to 5; Character: 6 to 17; All: all 19; None: no slot.
enum class InputGroup : int { CameraMove = 0, Character = 1, All = 2, None = 3 };

enum class InputPreset : int { ThirdPerson = 0, RTS = 1, RPG = 2, Orbit = 3, FPS = 4, Custom = 5 };

}  // namespace Game::Character::Input
