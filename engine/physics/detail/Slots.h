#pragma once
// What the simulation keeps for each collider, body and joint.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Types.h"
#include "engine/object/Object.h"
#include "engine/object/Transform.h"

namespace engine {
class Behaviour;
class Collider;
class Rigidbody;
class Joint;
class SceneObject;
class Transform;
}  // namespace engine

namespace engine::physics::detail {

struct BodySlot;
struct ColliderSlot;
class PhysicsWorld;

// The behaviours among an object's components, remembered by each component's
// creation number so that the contact hooks need no cast per event; a changed
// component list is noticed entry by entry.
struct ReceiverCache {
  std::vector<std::pair<std::uint64_t, Behaviour*>> entries;
  Behaviour* At(SceneObject* o, size_t i);
};

// A transform that static colliders sit on: its writes queue it for the next step.
struct WatchedTransform final : TransformWatchLink {
  PhysicsWorld* world = nullptr;
  Transform* transform = nullptr;
  std::vector<ColliderSlot*> colliders;
  size_t index = 0;  // its place in the world's list
  bool queued = false;
  void OnTransformChanged(Transform& t) override;
};

// btCollisionObject user indices: which slot the user pointer is.
inline constexpr int OwnerBody = 1;
inline constexpr int OwnerCollider = 2;
inline constexpr int OwnerQuery = 3;

struct ColliderSlot {
  Collider* collider = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::vector<float> key;  // what the shape was built from
  bool shapeConvex = true;
  float volume = 1;
  // A static collider or a trigger has an object of its own; a solid collider of a
  // body is a child of the body's compound shape.
  std::unique_ptr<btCollisionObject> object;
  BodySlot* body = nullptr;
  int childIndex = -1;
  Vector3 localPos{0, 0, 0};  // pose relative to the body's object (unscaled), when on a body
  Quaternion localRot{1, 0, 0, 0};
  std::uint64_t stamp = 0;
  bool builtTrigger = false;
  bool dirty = true;
  Vector3 builtCenter{0, 0, 0};
  WatchedTransform* watch = nullptr;
  ReceiverCache receivers;  // the collider's own object
  size_t listIndex = 0;     // its place in the world's list
};

struct BodySlot {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<ColliderSlot*> children;  // solid colliders, in compound order
  bool direct = false;                  // the one child's shape is the body's shape, no compound
  std::vector<ColliderSlot*> triggers;  // trigger colliders that move with the body
  // The body's frame (centre of mass and principal axes) in its object's space.
  Vector3 comLocal{0, 0, 0};
  Quaternion principalRot{1, 0, 0, 0};
  Vector3 unitInertia{1, 1, 1};  // per kilogram, from the colliders
  std::uint64_t stamp = 0;
  bool inWorld = false;
  bool dirty = true;
  // What the body was last configured with.
  float builtMass = -1;
  bool builtKinematic = false;
  int builtConstraints = -1;
  bool builtGravity = true;
  int builtCcd = -1;
  // Taken before the solver runs.
  Vector3 preVelocity{0, 0, 0};
  Vector3 preAngular{0, 0, 0};
  int groundedWheels = 0;
  ReceiverCache receivers;  // the body's object
  // The object's simulated pose after the last two steps, and whether the
  // transform shows a pose drawn between them instead.
  bool poseKnown = false;
  bool showing = false;
  std::uint64_t shownStamp = 0;
  Vector3 prevPos{0, 0, 0}, simPos{0, 0, 0};
  Quaternion prevRot{1, 0, 0, 0}, simRot{1, 0, 0, 0};
};

struct JointSlot {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  btRigidBody* a = nullptr;
  btRigidBody* b = nullptr;
  bool dirty = true;
};

}  // namespace engine::physics::detail
