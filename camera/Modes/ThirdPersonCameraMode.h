#pragma once
// The hero's camera on foot and the game's home mode: orbits a follow point on
// the hero, turned by the Rotate slot; drifts with the hero's sideways movement,
// eases its pitch back while he runs, swings back behind him after the player
// stops turning, turns briefly to the auto-aim target, and pulls in toward his
// head when collision shortens the view. Its timers use unscaled time.
//
// The automatic turns (the drift with his sideways movement, the pitch easing
// and the swing back behind him) are for touch: under a locked mouse the
// camera stays where the player turned it.
#include "camera/CameraMode.h"
#include "ui/InputFilter.h"

namespace Game::Character::Modes {

class ThirdPersonCameraMode : public CameraMode {
 public:
  float AutoResetTimeout = 1;
  float AutoResetSpeed = 1;
  bool AutoReset = true;
  bool LerpFromLastPos = true;
  bool dbgRing = false;
  float AutoAimSensitivity = 1;
  float AutoAimDuration = 0.2f;
  // A locked mouse keeps the view where the player turned it.
  bool HoldViewUnderLockedMouse = true;

  Modes::Type Type() const override { return Modes::Type::ThirdPerson; }
  void Init() override;
  void OnActivate() override;
  void Reset() override { activateTimeout = 1; }
  void GameUpdate() override;
  void FixedStepUpdate() override;
  void PostUpdate() override;

  void UpdateFOV();
  void RotateCamera(const engine::Vector2& mousePosition);
  void UpdateFollow();
  void UpdateDistance();
  void UpdateYRotation();
  void UpdateDir();
  void UpdateAutoReset(engine::Vector3& dir);
  void UpdateAutoAim();
  void UpdateCollision();
  engine::Vector3 GetOffsetPos() const;

  // State, readable by tests and the tuning window.
  bool rotationInput = false;
  float rotationInputTimeout = 0;
  bool hasRotated = false;
  float rotX = 0, rotY = 0;
  float targetVelocity = 0;
  float collisionDistance = 0;
  float currCollisionTargetDist = 1;
  float collisionTargetDist = 1;
  float collisionTargetVelocity = 0;
  engine::Vector3 targetPos{0, 0, 0};
  engine::Vector3 lastTargetPos{0, 0, 0};
  engine::Vector3 springVelocity{0, 0, 0};
  float activateTimeout = 0;
  float resetTimeout = 0;
  Input::PositionFilter targetFilter{10, 1};
  float currentAutoAimDuration = 0;
  bool currentAutoAimPerformed = false;

 protected:
  // The interval the mode's own timers and rates use.
  virtual float FrameTime() const;

 private:
  engine::Vector3 TargetPosition() const;
  engine::Vector3 TargetForward() const;
  // The player is moving the hero this frame.
  bool Steering() const;
  // The player turns the view himself with a locked mouse: no automatic turns.
  bool HoldingView() const;
  float F(const char* key) const { return config->GetFloat(key); }
};

// The same camera for large player characters, on scaled time: it slows with
// the time scale and stands still while paused.
class ThirdPersonCameraModeBIG : public ThirdPersonCameraMode {
 public:
  Modes::Type Type() const override { return Modes::Type::ThirdPersonBig; }

 protected:
  float FrameTime() const override;
};

}  // namespace Game::Character::Modes
