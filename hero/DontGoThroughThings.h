#pragma once
// Keeps a fast hero in the air from passing through thin geometry between two
// physics steps: the way from the last step's position is checked with a ray.
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/physics/LayerMask.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine
class AnimationController;

class DontGoThroughThings : public engine::Behaviour {
 public:
  // Longer gaps between checks (a pause, a teleport) are not a sweep.
  static constexpr float minDeltaTime = 0.3f;
  static constexpr float MaxSpeedAfterStop = 5.0f;

  bool sendTriggerMessage = false;
  engine::LayerMask layerMask = engine::LayerMask(0xFFFFFFFFu);
  float skinWidth = 0.1f;
  engine::Vector3 offset{0, 1, 0};

  void Start() override;
  void FixedUpdate() override;

  void SetPrevPostion(const engine::Vector3& newPosition);
  void SetPrevPostion();

  float MinimumExtent() const { return minimumExtent; }
  float PartialExtent() const { return partialExtent; }

 private:
  float minimumExtent = 0, partialExtent = 0;
  double previousTime = 0;
  engine::Vector3 previousPosition{0, 0, 0};
  engine::Ref<engine::Rigidbody> myRigidbody;
  engine::Ref<engine::Collider> myCollider;
  engine::Ref<AnimationController> controller;
};
