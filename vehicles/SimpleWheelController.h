#pragma once
// One per wheel of a vehicle template: poses the wheel model from its collider
// and lets the collider's radius grow while the wheel is off the ground, so a
// car landing from a jump catches the ground early.
#include <optional>

#include "core/SlowUpdateProc.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class Transform;
class WheelCollider;
}  // namespace engine

class SimpleWheelController : public engine::Behaviour {
 public:
  static constexpr float MaxRadiusFactor = 1.5f;
  static constexpr float RadiusUpdatePeriod = 0.1f;

  engine::Ref<engine::WheelCollider> Wheel;
  engine::Ref<engine::SceneObject> WheelModel;
  engine::Ref<engine::SceneObject> WheelPoint;
  bool IsBikeWheel = false;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  void ResetWheelCollider();
  float StartWheelRadius() const { return startWheelRadius; }
  float MaxWheelRadius() const { return maxWheelRadius; }

 private:
  void UpdateRadius();
  float startWheelRadius = 0;
  float maxWheelRadius = 0;
  std::optional<SlowUpdateProc> slowUpdateProc;
};
