#pragma once
// Keeps walls between the hero and the camera from hiding him: the camera
// target is pulled toward the head when the head cannot see it, then one of the
// algorithms finds how far back the camera may stand. See-through occluders are
// faded instead. Also lowers the near clip plane when the camera comes close.
#include <memory>

#include "camera/Collision/ViewCollision.h"
#include "camera/Config/CollisionConfig.h"
#include "engine/object/Behaviour.h"
#include "engine/render/Camera.h"

namespace Game::Character::CollisionSystem {

class CameraCollision : public engine::Behaviour {
 public:
  static constexpr float DistanceToSwitchNearClipPlanes = 2.0f;
  static constexpr float LowDistanceNearClipPlanes = 0.07f;

  bool Enabled = true;

  static CameraCollision* Instance();
  static void SetInstance(CameraCollision* c);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void ProcessCollision(const engine::Vector3& cameraTarget, const engine::Vector3& targetHead,
                        const engine::Vector3& dir, float distance, float& collisionTarget, float& collisionDistance);
  ViewCollision::CollisionClass GetCollisionClass(const engine::Collider* collider) const;
  float GetRaycastTolerance() const;
  float GetClipSpeed() const;
  float GetTargetClipSpeed() const;
  float GetReturnSpeed() const;
  float GetReturnTargetSpeed() const;
  float GetHeadOffset() const;
  void SetCollisionConfig(const std::string& modeName);
  void Enable(bool status) { Enabled = status; }
  void ControllCameraNearClipPlanes(float collisionDistance);
  // The algorithm of that name; null for any other name.
  ViewCollision* GetCollisionAlgorithm(const std::string& name);

  Config::CollisionConfig* config() const { return config_.Get(); }

 private:
  void EnsureSetUp();
  engine::Camera* RigCamera() const;

  engine::Ref<Config::CollisionConfig> config_;
  engine::Ref<engine::Camera> rigCamera_;
  std::unique_ptr<TargetCollision> targetCollision_;
  std::unique_ptr<SimpleCollision> simpleCollision_;
  std::unique_ptr<SphericalCollision> sphericalCollision_;
  std::unique_ptr<VolumetricCollision> volumetricCollision_;
  float standartNeapClipPlane_ = 0.01f;
  float cameraNearClipPlanes_ = -1;
  bool nearPlaneSet_ = false;
  std::string warnedAlgorithm_;
};

}  // namespace Game::Character::CollisionSystem
