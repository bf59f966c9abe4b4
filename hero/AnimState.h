#pragma once
// The locomotion controller's animation state.
#include <cstdint>

enum class AnimState : std::int32_t {
  Move = 0,
  MoveAim = 1,
  Crouch = 2,
  Death = 3,
  Obstacle = 4,
  Jump = 5,
  WallClimb = 6,
  GetInOutVehicle = 7,
  Fly = 8,
  FlyAim = 9
};

// What a rope action is doing.
enum class RopeShootState : std::int32_t { FlyStarting = 0, DragStarting = 1, Flying = 2, Default = 3 };
