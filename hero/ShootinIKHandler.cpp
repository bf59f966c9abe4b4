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
ENGINE_REFLECT(ShootinIKHandler, LeftHandIK) { t.Field("animationController", &ShootinIKHandler::animationController); }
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

bool ShootinIKHandler::Holds() const {
  const AnimationController* controller = animationController.Get();
  return DoIKAnimation && controller && controller->IsAming();
}

void LeftHandIK::TakeGrip(const engine::Component* grip) {
  grip_.Reset(grip);
  DoIKAnimation = true;
}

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
  a->SetIKPosition(engine::AvatarIKGoal::LeftHand, target->transform()->position());
  a->SetIKRotation(engine::AvatarIKGoal::LeftHand, target->transform()->rotation());
  if (const engine::SceneObject* hint = leftIKHandHint.Get()) {
    a->SetIKHintPositionWeight(engine::AvatarIKHint::LeftElbow, ikWeightElbow);
    a->SetIKHintPosition(engine::AvatarIKHint::LeftElbow, hint->transform()->position());
  }
}
