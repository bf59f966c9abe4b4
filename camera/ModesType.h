#pragma once

namespace Game::Character::Modes {

// The game's modes use ThirdPerson, ThirdPersonVehicle, Dead, None, Shop, Fly and
// ThirdPersonBig; the rest belong to the camera kit's presets.
enum class Type : int {
  ThirdPerson = 0,
  ThirdPersonVehicle = 1,
  RTS = 2,
  RPG = 3,
  LookAt = 4,
  Orbit = 5,
  Dead = 6,
  FPS = 7,
  Debug = 8,
  None = 9,
  Shop = 10,
  Fly = 11,
  ThirdPersonBig = 12,
};

const char* TypeName(Type t);

}  // namespace Game::Character::Modes
