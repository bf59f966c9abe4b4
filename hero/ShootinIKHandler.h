#pragma once
// Left-hand IK: the hand goes to a target and the elbow toward a hint, both
// objects on the character that a gun's grip point moves (IKPointOnGun). The
// hero's handler holds the grip only while he aims; the shop's preview
// character holds it whenever it is switched on.
//
// In data (on the object of the animator): { "type": "ShootinIKHandler",
//   "leftIKHandTarget": { "$object": "LeftHandIKTarget" }, "leftIKHandHint": { "$object": "LeftHandIKHint" } }
#include "engine/anim/Animator.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class SceneObject;
}
class AnimationController;

// What the two handlers share: the weights, the switch and the two targets.
class LeftHandIK : public engine::Behaviour, public engine::IAnimatorIKHandler {
 public:
  engine::Ref<engine::Animator> anim;
  float ikWeightHand = 1;
  float ikWeightElbow = 1;
  bool DoIKAnimation = false;
  engine::Ref<engine::SceneObject> leftIKHandTarget;
  engine::Ref<engine::SceneObject> leftIKHandHint;

  void OnEnable() override;
  void OnAnimatorIK(int layer) override;

  // The grip point that switched the IK on; another grip going away leaves it on.
  const engine::Component* Grip() const { return grip_.Get(); }
  void TakeGrip(const engine::Component* grip);
  void ReleaseGrip(const engine::Component* grip);

 protected:
  virtual bool Holds() const { return DoIKAnimation; }
  // Where the left hand goes this evaluation; the hero's handler moves the gun first.
  virtual engine::Vector3 HandGoal(engine::Animator& a, const engine::SceneObject& target);

 private:
  engine::Ref<const engine::Component> grip_;
};

class ShootinIKHandler : public LeftHandIK {
 public:
  engine::Ref<AnimationController> animationController;
  // A two-handed gun is brought in from the straight gun arm of the aim pose to
  // the middle of the chest, this far ahead of the shoulders along the barrel,
  // where both hands reach it.
  float twoHandedHoldReach = 0.33f;
  // Toward the gun arm's side, as a share of the shoulders' width.
  float twoHandedHoldSide = 0.1f;

  void OnEnable() override;

 protected:
  // Only a raised gun is held with both hands.
  bool Holds() const override;
  engine::Vector3 HandGoal(engine::Animator& a, const engine::SceneObject& target) override;
};

class PreviewIKHandler : public LeftHandIK {
 public:
  void TurnThisShitOn() { DoIKAnimation = true; }
  void TurnThisShitOff() { DoIKAnimation = false; }
};
