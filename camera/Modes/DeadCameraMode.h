#pragma once
// The three small modes of the set. Dead circles slowly round the dead hero
// (or his ragdoll's hips), looking down at a fixed angle, on scaled time so it
// stops while paused. Shop glides to a viewpoint beside the item on show and
// looks at it. Empty only runs its configuration: the camera stays wherever
// something else puts it.
#include "camera/CameraMode.h"

namespace Game::Character::Modes {

class DeadCameraMode : public CameraMode {
 public:
  Modes::Type Type() const override { return Modes::Type::Dead; }
  void Init() override;
  void OnActivate() override;
  void PostUpdate() override;

  void RotateCamera();
  void UpdateFOV();
  engine::Vector3 GetOffsetPos() const;
  void UpdateCollision();
  void UpdateDir();

  float rotX = 0, rotY = 0;  // yaw and elevation, radians
  float angle = 0;           // this frame's yaw step
};

class ShopCameraMode : public CameraMode {
 public:
  float CameraSpeed = 0.01f;  // share of the remaining way covered per frame
  engine::Ref<engine::SceneObject> positionFinder;

  Modes::Type Type() const override { return Modes::Type::Shop; }
  void Init() override;
  void SetCameraTarget(engine::Transform* target) override;
  void GameUpdate() override;
  // The viewpoint is fixed: configuration names are ignored.
  void SetCameraConfigMode(const std::string&) override {}
  void PositionFinderInit();
};

class EmptyCameraMode : public CameraMode {
 public:
  Modes::Type Type() const override { return Modes::Type::None; }
  void Init() override;
};

}  // namespace Game::Character::Modes
