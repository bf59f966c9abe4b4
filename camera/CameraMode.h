#pragma once
// The base of every camera mode. The camera manager switches one mode on at a
// time and drives it: GameUpdate every frame, FixedStepUpdate every physics
// step, PostUpdate after all frame updates while time runs.
#include <string>

#include "camera/Config/Config.h"
#include "camera/ModesType.h"
#include "engine/object/Behaviour.h"
#include "engine/render/Camera.h"
#include "ui/InputManager.h"

namespace Game::Character::CollisionSystem {
class CameraCollision;
}

class CameraMode : public engine::Behaviour {
 public:
  // The head height used when there is no collision component to ask.
  static constexpr float DefaultHeadOffset = 1.6f;
  static constexpr float CrouchHeadOffset = 1.2f;

  engine::Ref<engine::SceneObject> Target;
  bool ShowTargetDummy = false;
  bool EnableLiveGUI = false;
  std::string DefaultConfiguration = "Default";

  engine::Ref<Game::Character::CollisionSystem::CameraCollision> collision;
  engine::Ref<Game::Character::Input::InputManager> InputManager;
  engine::Ref<engine::Camera> RigCamera;
  engine::Ref<Game::Character::Config::Config> config;
  engine::Vector3 cameraTarget{0, 0, 0};
  float targetDistance = 0;
  bool disableInput = false;
  engine::Ref<engine::SceneObject> targetDummy;
  // The projection the configuration last asked for: it is applied when that
  // changes, so the developer key's switch holds until the next change.
  int configOrtho = -1;  // -1: not yet applied, else 0 or 1

  virtual Game::Character::Modes::Type Type() const = 0;
  virtual void Init();
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void SetCameraTarget(engine::Transform* target);
  virtual void SetCameraConfigMode(const std::string& modeName);
  virtual void Reset() {}
  virtual void GameUpdate();
  virtual void FixedStepUpdate() {}
  virtual void PostUpdate() {}

  Game::Character::Config::Config* Configuration() const { return config.Get(); }
  engine::Transform* TargetTransform() const;
  void EnableCollision(bool status);
  void EnableOrthoCamera(bool status);
  bool IsOrthoCamera() const;
  void CreateTargetDummy();
  void UpdateTargetDummy();
  engine::Vector3 GetTargetHeadPos() const;
  float GetZoomFactor() const;

 protected:
  // The follow modes' shared steps.
  // Moves `targetPos` toward `goal` only as far as the goal lies outside the
  // dead zone's ellipse (x sideways, y along the view), eased by the spring.
  void FollowOutsideDeadZone(engine::Vector3& targetPos, const engine::Vector3& goal, const engine::Vector2& deadZone,
                             engine::Vector3& springVelocity, float spring, float dt) const;
  // One step of the view's pull-in: collision gives the free distance behind
  // `candidate` (up to `wanted`) and the share of the way to the head; the
  // camera's distance and that share ease toward them at collision's speeds.
  void CollisionStep(const engine::Vector3& candidate, float wanted, float& collisionTargetDist,
                     float& collisionDistance, float& currCollisionTargetDist, float& collisionTargetVelocity);
};
