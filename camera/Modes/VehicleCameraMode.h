#pragma once
// The chase camera of every drivable vehicle. It orbits a point 2 up and 2 back
// from the vehicle, turns with the look stick, pulls back as the vehicle speeds
// up and, once the stick has been left alone for a moment, swings behind the
// direction of travel with a turn that speeds up every frame. All its timing is
// game time: it slows with the time scale and stands still while paused.
#include "camera/CameraMode.h"
#include "ui/InputFilter.h"

namespace Game::Character::Modes {

class VehicleCameraMode : public CameraMode {
 public:
  bool LerpFromLastPos = true;
  bool dbgRing = false;

  Modes::Type Type() const override { return Modes::Type::ThirdPersonVehicle; }
  void Init() override;
  void OnActivate() override;
  void Reset() override { activateTimeout = 1; }
  void FixedStepUpdate() override;
  void PostUpdate() override;

  // State, readable by tests and the tuning window.
  bool rotationInput = false;
  float rotationInputTimeout = 0;
  float rotX = 0, rotY = 0;
  engine::Vector3 targetVelocity{0, 0, 0};
  float collisionDistance = 0;
  float rollbackDistance = 0;
  float currCollisionTargetDist = 1;
  float collisionTargetDist = 1;
  float collisionTargetVelocity = 0;
  engine::Vector3 targetPos{0, 0, 0};
  engine::Vector3 lastTargetPos{0, 0, 0};
  engine::Vector3 springVelocity{0, 0, 0};
  float activateTimeout = 0;
  float resetTimeout = 0;
  Input::PositionFilter targetFilter{10, 1};
  Input::PositionFilter velocityFilter{10, 1};
  bool autoCameraVelocityTurn = false;
  float autoRotSpeed = 0;

 protected:
  // Takes the configuration the mode reads from its object; null when missing.
  virtual Config::Config* TakeConfig();
  virtual const char* ClassLabel() const { return "VehicleCameraMode"; }
  // The look-at point's offset from the follow point.
  virtual engine::Vector3 GetOffsetPos() const;
  // The elevation (radians, positive up) the camera settles at behind the target.
  virtual float GoalElevation() const;
  virtual void UpdateDir();

  void RotateCamera();
  void UpdateFOV();
  void UpdateDistance();
  void UpdateAutoReset();
  void UpdateCollision();
  void UpdateTargetVelocity();
  // Moves the follow point just far enough to keep the target on the dead-zone
  // ellipse (half-axes dz.x sideways, dz.y forward in the camera's frame).
  void FollowDeadZone(const engine::Vector2& dz, float dt);
  // Places the camera along (rotX, rotY) at targetDistance from cameraTarget.
  void PlaceCamera();

  engine::Vector3 TargetPosition() const;
  engine::Vector3 TargetForward() const;
  float F(const char* key) const { return config->GetFloat(key); }
};

}  // namespace Game::Character::Modes
