#pragma once
// Joints between the body on this object and a connected body (or the world when
// none is set): a hinge with limits and a motor, a fixed joint, and the limited
// ball-and-twist joint that ragdoll bones use.
#include "engine/math/Types.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/reflect/Codec.h"

namespace engine {

class Rigidbody;
namespace physics::detail {
struct JointSlot;
class PhysicsWorld;
}  // namespace physics::detail

struct JointLimits {
  float min = 0;  // degrees
  float max = 0;
  static void Reflect(reflect::FieldList<JointLimits>& t);
};

struct JointMotor {
  float targetVelocity = 0;  // degrees per second
  float force = 0;           // the most torque the motor gives
  static void Reflect(reflect::FieldList<JointMotor>& t);
};

struct SoftJointLimit {
  float limit = 0;  // degrees
  static void Reflect(reflect::FieldList<SoftJointLimit>& t);
};

class Joint : public Component {
 public:
  ~Joint() override;

  Ref<Rigidbody> connectedBody;
  Vector3 anchor{0, 0, 0};  // in this object's space
  Vector3 axis{1, 0, 0};    // in this object's space
  bool enableCollision = false;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The world position of the anchor.
  Vector3 worldAnchor() const;
  physics::detail::JointSlot* simulationSlot() const { return slot_; }

 protected:
  Joint() = default;
  // Rebuilds the joint at the next step (its rest pose is kept).
  void MarkDirty();

 private:
  friend class physics::detail::PhysicsWorld;
  physics::detail::JointSlot* slot_ = nullptr;
  // The connected side's frame in its object's space (or the world), fixed when
  // the joint is first made: a ragdoll switched off and on keeps its rest pose.
  bool frameBSet_ = false;
  Vector3 framePosB_{0, 0, 0};
  Quaternion frameRotB_{1, 0, 0, 0};
};

class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;
  bool useMotor = false;
  JointMotor motor;

  // The angle of the body about the axis since the joint was made, in degrees.
  float angle() const;
  // Toggles and changes take effect at the next step.
  void SetUseLimits(bool on);
  void SetLimits(const JointLimits& l);
  void SetUseMotor(bool on);
  void SetMotor(const JointMotor& m);

 private:
  void ApplySettings();
};

class FixedJoint : public Joint {};

// Twist about `axis`, swing about `swingAxis` and the third axis.
class CharacterJoint : public Joint {
 public:
  Vector3 swingAxis{0, 1, 0};
  SoftJointLimit lowTwistLimit{-20};
  SoftJointLimit highTwistLimit{70};
  SoftJointLimit swing1Limit{40};
  SoftJointLimit swing2Limit{40};
};

}  // namespace engine
