// The wheels' step: suspension, drive, brakes and tyre grip, applied to the
// vehicle body before the world steps.
#include <algorithm>
#include <cmath>

#include "engine/object/Layers.h"
#include "engine/physics/detail/Convert.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine::physics::detail {
namespace {
// Where the wheel's centre sits in its body object's own space, from the local
// poses in between: after the body moved, the wheel's world pose need not be
// rebuilt to find where its ray starts.
Vector3 WheelOrigin(const WheelCollider* w, const Transform* body) {
  Vector3 p = w->center;
  for (const Transform* t = w->transform(); t != body; t = t->parent()) {
    if (!t) return w->transform()->TransformPoint(w->center);  // not below its body after all
    p = t->localPosition() + t->localRotation() * (t->localScale() * p);
  }
  return body->TransformPoint(p);
}
}  // namespace

void PhysicsWorld::StepWheels(float dt) {
  if (wheels_.empty()) return;
  for (BodySlot* bs : bodyList_) bs->groundedWheels = 0;
  // First every wheel finds the ground, so each knows how many share its body's weight.
  for (WheelCollider* w : wheels_) {
    w->grounded_ = false;
    BodySlot* bs = WheelBody(w);
    if (!bs || !bs->inWorld || !w->isActiveAndEnabled()) continue;
    const Transform* bt = bs->rb->transform();
    const Vector3 up = bt->rotation() * Vector3(0, 1, 0);
    const Vector3 origin = WheelOrigin(w, bt);
    w->origin_ = origin;
    const float radius = std::max(w->radius, 0.01f);
    const float travel = std::max(w->suspensionDistance, 0.0f);
    QueryFilter f;
    f.mask = CollisionMaskOf(bs->rb->gameObject()->layer());
    f.triggers = QueryTriggerInteraction::Ignore;
    f.ignore = bs->body.get();
    RaycastHit hit;
    const float length = travel + radius;
    if (RayClosest(origin, -up, length, f, hit)) {
      w->grounded_ = true;
      w->hit_.point = hit.point;
      w->hit_.normal = hit.normal;
      w->hit_.collider = hit.collider;
      const float ext = std::clamp(hit.distance - radius, 0.0f, travel);
      w->hit_.force = ext;  // the extension, until the force is known
      ++bs->groundedWheels;
    }
  }
  for (WheelCollider* w : wheels_) {
    BodySlot* bs = WheelBody(w);
    const float radius = std::max(w->radius, 0.01f);
    const float travel = std::max(w->suspensionDistance, 0.0f);
    const float inertia = std::max(0.5f * w->mass * radius * radius, 1e-3f);
    if (!bs || !bs->inWorld || !w->grounded_) {
      // In the air the wheel spins up under the motor and stops under the brake.
      w->extension_ = travel;
      float omega = w->angularVelocity_ + w->motorTorque / inertia * dt;
      const float brakeStep = w->brakeTorque / inertia * dt;
      if (std::abs(omega) <= brakeStep)
        omega = 0;
      else
        omega -= std::copysign(brakeStep, omega);
      w->angularVelocity_ = omega * 0.995f;
      w->spinAngle_ = std::fmod(w->spinAngle_ + w->angularVelocity_ * dt, 2 * math::Pi);
      continue;
    }
    btRigidBody* b = bs->body.get();
    Rigidbody* rb = bs->rb;
    const Quaternion bodyRot = rb->transform()->rotation();
    const Vector3 up = bodyRot * Vector3(0, 1, 0);
    const Vector3 origin = w->origin_;
    const float ext = w->hit_.force;
    const float extRate = (ext - w->extension_) / dt;
    w->extension_ = ext;

    // Suspension: the spring holds the wheel at its target travel, the damper
    // resists the travel's speed; it can push the body but never pull it down.
    const float target = (1 - std::clamp(w->suspensionSpring.targetPosition, 0.0f, 1.0f)) * travel;
    float load = w->suspensionSpring.spring * (target - ext) - w->suspensionSpring.damper * extRate;
    // At the end of its travel the spring is solid: the ground carries the body.
    if (ext <= 0) {
      const float into =
          -glm::dot(FromBt(b->getVelocityInLocalPoint(ToBt(origin - FromBt(b->getCenterOfMassPosition())))), up);
      if (into < 0) load = std::max(load, -into * rb->mass / static_cast<float>(std::max(bs->groundedWheels, 1)) / dt);
    }
    load = std::max(load, 0.0f);
    const Vector3 n = w->hit_.normal;
    const Vector3 contact = w->hit_.point;
    const Vector3 applyAt = contact + up * w->forceAppPointDistance;
    const Vector3 com = FromBt(b->getCenterOfMassPosition());

    // Tyre directions on the ground plane.
    const Quaternion steer = glm::angleAxis(w->steerAngle * math::Deg2Rad, Vector3(0, 1, 0));
    Vector3 fwd = bodyRot * (steer * Vector3(0, 0, 1));
    fwd -= n * glm::dot(fwd, n);
    fwd = glm::length(fwd) > 1e-5f ? glm::normalize(fwd) : bodyRot * Vector3(0, 0, 1);
    const Vector3 side = glm::normalize(glm::cross(n, fwd));
    Vector3 vel = FromBt(b->getVelocityInLocalPoint(ToBt(contact - com)));
    if (w->hit_.collider)
      if (Rigidbody* other = w->hit_.collider->attachedRigidbody()) vel -= other->GetPointVelocity(contact);
    const float vLong = glm::dot(vel, fwd);
    const float vLat = glm::dot(vel, side);
    // The mass the tyre feels along a direction at the contact, spin included; each
    // grounded wheel cancels its part of the slide, so the wheels do not fight.
    const btMatrix3x3& invI = b->getInvInertiaTensorWorld();
    const float invMass = b->getInvMass();
    const float wheelsDown = static_cast<float>(std::max(bs->groundedWheels, 1));
    const auto feltMass = [&](const Vector3& d) {
      const btVector3 rd = ToBt(contact - com).cross(ToBt(d));
      const float k = invMass + rd.dot(invI * rd);
      return k > 1e-9f ? 1.0f / k / wheelsDown : 0.0f;
    };

    // Drive and brake, each limited by what the tyre can pass to the ground.
    const float gripLong = w->forwardFriction.extremumValue * w->forwardFriction.stiffness * load;
    const float slideLong = w->forwardFriction.asymptoteValue * w->forwardFriction.stiffness * load;
    const float drive = w->motorTorque / radius;
    const float brakeLimit = std::abs(w->brakeTorque) / radius;
    const float stopForce = -vLong * feltMass(fwd) / dt;
    const float brake = std::clamp(stopForce, -brakeLimit, brakeLimit);
    float fx = drive + brake;
    bool longSlip = false;
    if (std::abs(fx) > gripLong) {
      fx = std::copysign(slideLong, fx);
      longSlip = true;
    }
    // Sideways the tyre resists sliding up to its grip at the current slip.
    const float slipAngle = std::atan2(std::abs(vLat), std::max(std::abs(vLong), 0.5f));
    const float gripLat = w->sidewaysFriction.Evaluate(std::max(slipAngle, w->sidewaysFriction.extremumSlip)) * load;
    float fy = std::clamp(-vLat * feltMass(side) / dt, -gripLat, gripLat);
    // One tyre has one budget for both directions.
    const float budget = std::max(gripLong, gripLat);
    const float total = std::sqrt(fx * fx + fy * fy);
    if (total > budget && total > 0) {
      fx *= budget / total;
      fy *= budget / total;
    }
    b->activate(true);
    b->applyForce(ToBt(up * load), ToBt(origin - com));
    b->applyForce(ToBt(fwd * fx + side * fy), ToBt(applyAt - com));

    // The wheel's spin: rolling with the ground, locked by a brake that holds,
    // or spinning faster than the ground when the drive breaks the grip.
    float omega = vLong / radius;
    if (w->brakeTorque > 0 && std::abs(stopForce) <= brakeLimit && std::abs(drive) < brakeLimit)
      omega = 0;
    else if (longSlip && std::abs(drive) > std::abs(brake))
      omega = w->angularVelocity_ + (drive - fx) * radius / inertia * dt;
    w->angularVelocity_ = omega;
    w->spinAngle_ = std::fmod(w->spinAngle_ + omega * dt, 2 * math::Pi);
    w->hit_.force = load;
    w->hit_.forwardDir = fwd;
    w->hit_.sidewaysDir = side;
    w->hit_.forwardSlip = (omega * radius - vLong) / std::max(std::abs(vLong), 1.0f);
    w->hit_.sidewaysSlip = vLat / std::max(std::abs(vLong), 1.0f);
  }
}

}  // namespace engine::physics::detail
