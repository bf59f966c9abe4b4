#pragma once
// A simulated body. Its colliders are those at or below its object that have no
// nearer body. Forces added between fixed steps pile up and act at the next one.
#include <cstdint>

#include "engine/math/Types.h"
#include "engine/object/Component.h"

namespace engine {

namespace physics::detail {
struct BodySlot;
class PhysicsWorld;
}  // namespace physics::detail

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };
// Interpolate: the body is drawn between its last two steps, so a followed car or
// character moves evenly at any frame rate; fixed updates, contacts and the
// simulation keep the stepped pose.
enum class RigidbodyInterpolation { None, Interpolate };

// Position locks are along the world axes; rotation locks about the body's own axes,
// so a bike can keep its roll fixed while it yaws.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 1 << 1;
inline constexpr int FreezePositionY = 1 << 2;
inline constexpr int FreezePositionZ = 1 << 3;
inline constexpr int FreezeRotationX = 1 << 4;
inline constexpr int FreezeRotationY = 1 << 5;
inline constexpr int FreezeRotationZ = 1 << 6;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  // Fields as data sets them.
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  int constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  float maxAngularVelocity = 7.0f;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Velocities in world space.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  // The velocity of the body at a world point.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

  // The simulated pose of the body, also while its transform shows a drawn one;
  // writes move it at once (a teleport, not a sweep).
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  // Kinematic bodies reach the target during the next step, pushing what is in the way.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  // Centre of mass in the object's local space. Setting it keeps it until
  // ResetCenterOfMass, which computes it from the colliders again.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  // Principal moments and their rotation in the object's space; an explicit value
  // stays until ResetInertiaTensor.
  Vector3 inertiaTensor() const;
  void SetInertiaTensor(const Vector3& principal);
  Quaternion inertiaTensorRotation() const;
  void SetInertiaTensorRotation(const Quaternion& q);
  void ResetInertiaTensor();

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  // A push away from the explosion centre, falling linearly to nothing at the
  // radius (measured to the body's nearest collider point); upwardsModifier lowers
  // the apparent centre, so bodies are thrown up as well as out.
  void AddExplosionForce(float force, const Vector3& explosionPosition, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // Forces waiting for the next fixed step (world space, at the centre of mass).
  Vector3 pendingForce() const { return force_; }

 private:
  friend class physics::detail::PhysicsWorld;
  void Accumulate(const Vector3& linear, const Vector3& angular, ForceMode mode);
  physics::detail::BodySlot* slot_ = nullptr;
  // Collected between steps, one pair per force mode.
  Vector3 force_{0, 0, 0}, torque_{0, 0, 0};
  Vector3 accel_{0, 0, 0}, angularAccel_{0, 0, 0};
  Vector3 impulse_{0, 0, 0}, angularImpulse_{0, 0, 0};
  Vector3 velocityChange_{0, 0, 0}, angularVelocityChange_{0, 0, 0};
  // Velocities set while the body is not in the simulation yet.
  Vector3 pendingVelocity_{0, 0, 0}, pendingAngularVelocity_{0, 0, 0};
  bool customCenterOfMass_ = false, customInertia_ = false, customInertiaRotation_ = false;
  Vector3 centerOfMass_{0, 0, 0};
  Vector3 inertia_{1, 1, 1};
  Quaternion inertiaRotation_{1, 0, 0, 0};
  bool hasMoveTarget_ = false, hasRotateTarget_ = false;
  Vector3 moveTarget_{0, 0, 0};
  Quaternion rotateTarget_{1, 0, 0, 0};
  bool sleepRequested_ = false;
};

}  // namespace engine
