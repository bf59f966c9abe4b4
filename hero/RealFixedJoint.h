#pragma once
// On an upper arm: bends the arm so that the hand reaches Target, by the law of
// cosines on the two bone lengths, after all frame updates.
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class RealFixedJoint : public engine::Behaviour {
 public:
  // The reach stops this short of a straight arm.
  static constexpr float ReachMargin = 0.1f;

  bool Debug = false;
  engine::Ref<engine::SceneObject> Forearm;
  engine::Ref<engine::SceneObject> Hand;
  engine::Ref<engine::SceneObject> Target;
  engine::Ref<engine::SceneObject> RooTransform;
  engine::Vector3 OfsetRotation{90, 0, 0};
  engine::Vector3 ForearmOfsetRotation{90, 0, 0};
  engine::Vector3 HandOfsetRotation{90, 0, 0};
  float Transition = 0.1f;
  float elbowAngle = 0;

  void Start() override;
  void LateUpdate() override;

  float UpperArmLength() const { return upperArmLength; }
  float ForearmLength() const { return forearmLength; }
  float ArmLength() const { return armLength; }

 private:
  // Turns bone so that the way from it to `toward` points at the target.
  void Aim(engine::Transform* bone, engine::Transform* toward, const engine::Vector3& target);

  engine::Ref<engine::SceneObject> armIK, armRotation;
  float upperArmLength = 0, forearmLength = 0, armLength = 0;
  bool reported = false;
};
