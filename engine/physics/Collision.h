#pragma once
// What a contact callback receives: the other collider, its body and object,
// the contact points, the approach velocity and the impulse of the step.
#include <string>
#include <vector>

#include "engine/math/Types.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct ContactPoint {
  Vector3 point{0, 0, 0};
  // Points from the other collider toward this one.
  Vector3 normal{0, 1, 0};
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's body, null for a static collider
  SceneObject* gameObject = nullptr;
  Transform* transform = nullptr;
  // The other body's velocity minus this one's, taken before the solver ran, so it
  // is the approach speed rather than what is left after the bounce.
  Vector3 relativeVelocity{0, 0, 0};
  // The total impulse the solver applied on this side during the step.
  Vector3 impulse{0, 0, 0};
  std::vector<ContactPoint> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
  int layer() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;
};

}  // namespace engine
