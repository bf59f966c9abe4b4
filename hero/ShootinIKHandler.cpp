/*
 * Puts the character's hands on a gun during the animator's IK pass. A grip point switches the
 * handler on through TakeGrip and off through ReleaseGrip; OnAnimatorIK then weights the left hand
 * and asks the virtual HandGoal where it goes. The base answer is the target's position, while the
 * hero's override also pulls the gun hand in and moves the target to match. Holds decides on each
 * pass whether anything happens, and for the hero it also needs the aim state of the animation
 * controller.
 */
#include "hero/ShootinIKHandler.h"

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "hero/AnimationController.h"

namespace {
template <class T>
void ReflectLeftHand(engine::reflect::TypeBuilder<T>& t) {
  t.Field("anim", &T::anim);
  t.Field("ikWeightHand", &T::ikWeightHand);
  t.Field("ikWeightElbow", &T::ikWeightElbow);
  t.Field("DoIKAnimation", &T::DoIKAnimation);
  t.Field("leftIKHandTarget", &T::leftIKHandTarget);
  t.Field("leftIKHandHint", &T::leftIKHandHint);
}
}  // namespace

ENGINE_REFLECT(LeftHandIK, engine::Behaviour) { ReflectLeftHand(t); }
ENGINE_REFLECT(ShootinIKHandler, LeftHandIK) {
  t.Field("animationController", &ShootinIKHandler::animationController);
  t.Field("twoHandedHoldReach", &ShootinIKHandler::twoHandedHoldReach);
  t.Field("twoHandedHoldSide", &ShootinIKHandler::twoHandedHoldSide);
}
ENGINE_REFLECT(PreviewIKHandler, LeftHandIK) {
  t.Method("TurnThisShitOn", &PreviewIKHandler::TurnThisShitOn);
  t.Method("TurnThisShitOff", &PreviewIKHandler::TurnThisShitOff);
}

void LeftHandIK::OnEnable() {
  if (!anim) anim.Reset(GetComponent<engine::Animator>());
}

void ShootinIKHandler::OnEnable() {
  LeftHandIK::OnEnable();
  if (!animationController) animationController.Reset(GetComponent<AnimationController>());
}

// Without an animation controller the answer is false, so the hero's IK stays idle even after a
// grip was taken.
bool ShootinIKHandler::Holds() const {
  const AnimationController* controller = animationController.Get();
  return DoIKAnimation && controller && controller->IsAming();
}

void LeftHandIK::TakeGrip(const engine::Component* grip) {
  grip_.Reset(grip);
  DoIKAnimation = true;
}

// When no grip is recorded the release goes through, so IK switched on by the flag alone can still
// be switched off here.
void LeftHandIK::ReleaseGrip(const engine::Component* grip) {
  // A gun put away after the next one was drawn must not let go of the new grip.
  if (grip_ && grip_.Get() != grip) return;
  grip_.Reset();
  DoIKAnimation = false;
}

void LeftHandIK::OnAnimatorIK(int) {
  engine::Animator* a = anim.Get();
  const engine::SceneObject* target = leftIKHandTarget.Get();
  if (!a || !target || !Holds()) return;
  a->SetIKPositionWeight(engine::AvatarIKGoal::LeftHand, ikWeightHand);
  a->SetIKRotationWeight(engine::AvatarIKGoal::LeftHand, ikWeightHand);
  // HandGoal may move the target object, but only its position, so the rotation read on the next
  // line is unaffected.
  a->SetIKPosition(engine::AvatarIKGoal::LeftHand, HandGoal(*a, *target));
  a->SetIKRotation(engine::AvatarIKGoal::LeftHand, target->transform()->rotation());
  if (const engine::SceneObject* hint = leftIKHandHint.Get()) {
    a->SetIKHintPositionWeight(engine::AvatarIKHint::LeftElbow, ikWeightElbow);
    a->SetIKHintPosition(engine::AvatarIKHint::LeftElbow, hint->transform()->position());
  }
}

engine::Vector3 LeftHandIK::HandGoal(engine::Animator&, const engine::SceneObject& target) {
  return target.transform()->position();
}

engine::Vector3 ShootinIKHandler::HandGoal(engine::Animator& a, const engine::SceneObject& target) {
  const engine::Component* grip = Grip();
  engine::Transform* hand = a.GetBoneTransform(engine::HumanBodyBones::RightHand);
  engine::Transform* left = a.GetBoneTransform(engine::HumanBodyBones::LeftUpperArm);
  engine::Transform* right = a.GetBoneTransform(engine::HumanBodyBones::RightUpperArm);
  // The gun is taken to be the parent of the grip point. If the grip, the gun or one of the three
  // bones is absent, the left hand goes to the target and the right hand gets no goal.
  const engine::Transform* gun = grip ? grip->transform()->parent() : nullptr;
  if (!hand || !left || !right || !gun) return LeftHandIK::HandGoal(a, target);
  // The aim pose holds the gun at the end of a straight arm, out of the other
  // hand's reach: the gun hand comes in, keeping the gun's direction, and the
  // grip goes where the gun is now.
  const engine::Vector3 barrel = gun->rotation() * engine::Vector3(1, 0, 0);
  const engine::Vector3 l = left->position(), r = right->position();
  // Starts midway between the upper arms. With the arms 0.4 m apart and the default fields, the
  // hold lies 0.04 m toward the right arm and 0.33 m ahead along the gun's local x axis.
  const engine::Vector3 hold = (l + r) * 0.5f + (r - l) * twoHandedHoldSide + barrel * twoHandedHoldReach;
  const engine::Quaternion handRotation = hand->rotation();
  // The grip's offset in the hand's own frame. The hand keeps its rotation, so a grip 0.3 m ahead
  // of the hand now ends 0.3 m ahead of the hold.
  const engine::Vector3 gripInHand = glm::inverse(handRotation) * (grip->transform()->position() - hand->position());
  a.SetIKPositionWeight(engine::AvatarIKGoal::RightHand, ikWeightHand);
  a.SetIKRotationWeight(engine::AvatarIKGoal::RightHand, ikWeightHand);
  a.SetIKPosition(engine::AvatarIKGoal::RightHand, hold);
  a.SetIKRotation(engine::AvatarIKGoal::RightHand, handRotation);
  const engine::Vector3 goal = hold + handRotation * gripInHand;
  // Keeps the target object at the same point as the goal given to the animator.
  if (engine::SceneObject* t = leftIKHandTarget.Get()) t->transform()->SetPosition(goal);
  return goal;
}
