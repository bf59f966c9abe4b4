#pragma once
// Follows the hero while he glides or flies on his rope: the chase camera of the
// vehicles, looking at the hero himself and pitched along his flight path, so a
// dive is seen down the dive and a climb up the climb. Every activation starts
// from the loaded fly values, dropping whatever was tuned at run time.
#include "camera/Modes/VehicleCameraMode.h"

namespace Game::Character::Modes {

class FlyCameraMode : public VehicleCameraMode {
 public:
  Modes::Type Type() const override { return Modes::Type::Fly; }
  void GameUpdate() override;
  void FixedStepUpdate() override;

  // The elevation (radians, positive up) of a flight velocity; level for a
  // still or broken one.
  static float FlightElevation(const engine::Vector3& velocity);

 protected:
  Config::Config* TakeConfig() override;
  const char* ClassLabel() const override { return "FlyCameraMode"; }
  engine::Vector3 GetOffsetPos() const override;
  float GoalElevation() const override;
  void UpdateDir() override;
};

}  // namespace Game::Character::Modes
