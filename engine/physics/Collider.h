#pragma once
// Colliders: box, sphere, capsule and mesh shapes with a physic material. A
// collider belongs to the nearest rigid body at or above its object (compound
// bodies); without one it is static. Trigger colliders report overlaps instead
// of colliding. Field writes take effect at the next physics step or query.
#include <string>
#include <vector>

#include "engine/math/Types.h"
#include "engine/object/Component.h"
#include "engine/physics/PhysicMaterial.h"

namespace engine {

class Rigidbody;
namespace physics {
struct Bounds;
namespace detail {
struct ColliderSlot;
class PhysicsWorld;
}  // namespace detail
}  // namespace physics

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;
  Vector3 center{0, 0, 0};
  PhysicMaterial material;

  // The body this collider moves with, or null when it is static.
  Rigidbody* attachedRigidbody() const;
  // Axis-aligned world bounds of the shape.
  physics::Bounds bounds() const;
  // The point of the shape nearest to p (p itself when inside).
  virtual Vector3 ClosestPoint(const Vector3& p) const = 0;
  Vector3 ClosestPointOnBounds(const Vector3& p) const;
  // The world centre of the shape.
  Vector3 worldCenter() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The numbers the shape is built from, in a fixed order; a change rebuilds it.
  virtual void ShapeKey(std::vector<float>& out) const = 0;
  // The simulation's record of this collider (null while it takes no part).
  physics::detail::ColliderSlot* simulationSlot() const { return slot_; }
  // Which of the shapes this is, known without a cast.
  ColliderShape shapeKind() const { return shapeKind_; }

 protected:
  explicit Collider(ColliderShape kind) : shapeKind_(kind) {}

 private:
  friend class physics::detail::PhysicsWorld;
  physics::detail::ColliderSlot* slot_ = nullptr;
  ColliderShape shapeKind_;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  Vector3 size{1, 1, 1};

  Vector3 ClosestPoint(const Vector3& p) const override;
  void ShapeKey(std::vector<float>& out) const override;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  float radius = 0.5f;

  Vector3 ClosestPoint(const Vector3& p) const override;
  void ShapeKey(std::vector<float>& out) const override;
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(ColliderShape::Capsule) {}
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // the axis: 0 x, 1 y, 2 z

  Vector3 ClosestPoint(const Vector3& p) const override;
  void ShapeKey(std::vector<float>& out) const override;
  // The centres of the two cap spheres, in world space.
  void WorldSegment(Vector3& a, Vector3& b, float& worldRadius) const;
};

// A triangle mesh: concave (static or kinematic use) or, with convex, its hull.
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(ColliderShape::Mesh) {}
  bool convex = false;
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three indices per triangle

  void SetMesh(std::vector<Vector3> verts, std::vector<int> tris);
  Vector3 ClosestPoint(const Vector3& p) const override;
  void ShapeKey(std::vector<float>& out) const override;
  // Raised by SetMesh so the shape is rebuilt without comparing every vertex.
  int meshVersion() const { return meshVersion_; }

 private:
  int meshVersion_ = 0;
};

namespace physics {
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
};
}  // namespace physics

}  // namespace engine
