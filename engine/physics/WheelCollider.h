#pragma once
// A wheel on a vehicle body: a ray-cast suspension with spring and damper, motor
// and brake torque, steering and tyre friction curves. Any number of wheels may
// sit under one body. The wheel's own object marks the top of its suspension.
#include <cstdint>

#include "engine/math/Types.h"
#include "engine/object/Component.h"
#include "engine/reflect/Codec.h"

namespace engine {

class Collider;
class Rigidbody;
namespace physics::detail {
class PhysicsWorld;
struct BodySlot;
}  // namespace physics::detail

struct JointSpring {
  float spring = 35000;
  float damper = 4500;
  float targetPosition = 0.5f;  // 0 fully extended .. 1 fully compressed
  static void Reflect(reflect::FieldList<JointSpring>& t);
};

// Grip as a function of slip: rising to the extremum, then falling to the asymptote.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
  float Evaluate(float slip) const;
  static void Reflect(reflect::FieldList<WheelFrictionCurve>& t);
};

struct WheelHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 1, 0};
  Vector3 forwardDir{0, 0, 1};
  Vector3 sidewaysDir{1, 0, 0};
  float force = 0;  // suspension force pushing the wheel onto the ground
  float forwardSlip = 0;
  float sidewaysSlip = 0;
  Collider* collider = nullptr;
};

class WheelCollider : public Component {
 public:
  ~WheelCollider() override;

  Vector3 center{0, 0, 0};
  float radius = 0.5f;
  float mass = 20;
  float suspensionDistance = 0.3f;
  float forceAppPointDistance = 0;
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motorTorque = 0;  // N m, drives the wheel forward when positive
  float brakeTorque = 0;  // N m, never drives the wheel backwards
  float steerAngle = 0;   // degrees about the body's up axis, positive to the right

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool isGrounded() const { return grounded_; }
  bool GetGroundHit(WheelHit& hit) const;
  // Where the wheel is drawn: suspension travel, steer and spin included.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  float rpm() const { return angularVelocity_ * 60.0f / (2.0f * math::Pi); }
  Rigidbody* attachedRigidbody() const;
  // How far the suspension is extended, 0 (top) .. suspensionDistance.
  float suspensionExtension() const { return extension_; }

 private:
  friend class physics::detail::PhysicsWorld;
  bool registered_ = false;
  bool grounded_ = false;
  WheelHit hit_;
  Vector3 origin_{0, 0, 0};  // where this step's ground ray started
  float extension_ = 0;
  float angularVelocity_ = 0;  // radians per second
  float spinAngle_ = 0;        // radians
  // The body found for this wheel, good while no body has come or gone.
  physics::detail::BodySlot* body_ = nullptr;
  std::uint64_t bodyEpoch_ = 0;
};

}  // namespace engine
