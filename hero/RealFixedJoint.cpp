/*
 * Poses a two-bone arm toward a target. Start measures the bone lengths and makes two helper
 * objects, one the child of the other, which Aim uses to carry rotations. LateUpdate then aims the
 * arm, bends it, and blends the solved pose with the one it found. It depends on Start having run
 * with Forearm and Hand set.
 */
#include "hero/RealFixedJoint.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

using engine::Quaternion;
using engine::Vector3;

ENGINE_REFLECT(RealFixedJoint, engine::Behaviour) {
  t.Field("Debug", &RealFixedJoint::Debug);
  t.Field("Forearm", &RealFixedJoint::Forearm);
  t.Field("Hand", &RealFixedJoint::Hand);
  t.Field("Target", &RealFixedJoint::Target);
  t.Field("RooTransform", &RealFixedJoint::RooTransform);
  t.Field("OfsetRotation", &RealFixedJoint::OfsetRotation);
  t.Field("ForearmOfsetRotation", &RealFixedJoint::ForearmOfsetRotation);
  t.Field("HandOfsetRotation", &RealFixedJoint::HandOfsetRotation);
  t.Field("Transition", &RealFixedJoint::Transition);
  t.Field("elbowAngle", &RealFixedJoint::elbowAngle);
}

// The lengths are world distances taken once, so a later change of the bones' scale is not picked
// up.
void RealFixedJoint::Start() {
  if (!Forearm || !Hand) return;
  const Vector3 shoulder = transform()->position();
  const Vector3 elbow = Forearm->transform()->position();
  upperArmLength = engine::math::Distance(shoulder, elbow);
  forearmLength = engine::math::Distance(elbow, Hand->transform()->position());
  armLength = upperArmLength + forearmLength;
  engine::World& world = engine::World::Get();
  armIK = world.CreateObject("JointStart");
  armRotation = world.CreateObject("JointEnd", armIK->transform());
}

// The parent helper looks along the bone's present direction and the child takes the bone's
// rotation. Turning the parent to the target carries the child through the same turn, so it does
// not matter which local axis runs along the bone.
void RealFixedJoint::Aim(engine::Transform* bone, engine::Transform* toward, const Vector3& target) {
  engine::Transform* ik = armIK->transform();
  engine::Transform* rot = armRotation->transform();
  ik->SetPosition(bone->position());
  ik->LookAt(toward->position());
  rot->SetPositionAndRotation(bone->position(), bone->rotation());
  ik->LookAt(target);
  bone->SetRotation(rot->rotation());
}

void RealFixedJoint::LateUpdate() {
  if (!Forearm || !Hand || !Target || !RooTransform || !armIK || !armRotation) {
    if (!reported) engine::log::Error("RealFixedJoint on \"{}\" lacks an arm transform", gameObject()->name);
    reported = true;
    return;
  }
  engine::Transform* upper = transform();
  engine::Transform* forearm = Forearm->transform();
  engine::Transform* root = RooTransform->transform();
  const Vector3 target = Target->transform()->position();
  const Quaternion upperBefore = upper->rotation();
  const Quaternion forearmBefore = forearm->rotation();
  const Quaternion rootBefore = root->localRotation();
  root->SetLocalRotation(Quaternion(1, 0, 0, 0));
  root->SetLocalRotation(engine::math::Euler(OfsetRotation));

  Aim(upper, forearm, target);

  // Capping the distance keeps the triangle closable. With both bones 0.3 long and the target 2
  // away, a is 0.5, the cosine 0.25 / 0.3 and the shoulder angle about 33.6 degrees.
  const float a = std::min(engine::math::Distance(upper->position(), target), armLength - ReachMargin);
  const float b = upperArmLength, c = forearmLength;
  const float angle = std::acos((a * a + b * b - c * c) / (2 * a * b)) * 57.29578f;
  if (std::isnan(angle)) return;

  upper->Rotate(Vector3(0, 0, 1), -angle, engine::Space::Self);
  // The bend has moved the elbow off the line to the target, so the forearm can only be aimed now.
  Aim(forearm, Hand->transform(), target);
  upper->RotateAround(upper->position(), target - upper->position(), elbowAngle);

  const float k = std::clamp(Transition, 0.0f, 1.0f);
  // Both solved rotations are read before either is written, as turning the upper arm would carry
  // along a forearm parented to it.
  const Quaternion upperSolved = upper->rotation();
  const Quaternion forearmSolved = forearm->rotation();
  upper->SetRotation(glm::slerp(upperBefore, upperSolved, k));
  forearm->SetRotation(glm::slerp(forearmBefore, forearmSolved, k));
  forearm->SetEulerAngles(forearm->eulerAngles() + ForearmOfsetRotation);
  upper->SetEulerAngles(upper->eulerAngles() + HandOfsetRotation);
  root->SetLocalRotation(rootBefore);
}
