/*
 * Implements the collider components: registration with the current PhysicsWorld while enabled,
 * world-space bounds, and closest-point queries. The queries compute from the transform and the
 * collider's own fields, while bounds uses the built shape in slot_ when there is one. ShapeKey
 * boils the shape settings down to floats led by a number for the kind. The end of the file
 * registers enum names and fields for reflection.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/Convert.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/reflect/Registry.h"

namespace engine {

using physics::detail::PhysicsWorld;

// The mode with the higher enum value wins, so the result doesn't depend on which material comes
// first. The order of the enumerators is therefore a priority list; reordering them changes how
// mixed materials combine.
float PhysicMaterial::Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Average:
      return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum:
      return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

// The strings are typed by hand, so renaming a member does not rename its reflected field.
void PhysicMaterial::Reflect(reflect::FieldList<PhysicMaterial>& t) {
  t.Field("name", &PhysicMaterial::name);
  t.Field("dynamicFriction", &PhysicMaterial::dynamicFriction);
  t.Field("staticFriction", &PhysicMaterial::staticFriction);
  t.Field("bounciness", &PhysicMaterial::bounciness);
  t.Field("frictionCombine", &PhysicMaterial::frictionCombine);
  t.Field("bounceCombine", &PhysicMaterial::bounceCombine);
}

// Covers a collider freed while it still holds a slot. The world may have gone first, hence the
// null check.
Collider::~Collider() {
  if (slot_)
    if (auto* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

void Collider::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->AddCollider(this);
}

void Collider::OnDisable() {
  if (auto* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

// Usually runs after OnDisable has already removed the collider, and also for one that was never
// enabled, so RemoveCollider has to accept a collider it doesn't hold.
void Collider::OnDestroy() {
  if (auto* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (auto* w = PhysicsWorld::Current()) return w->BodyOf(this);
  // Without a physics world the answer comes from the object hierarchy instead.
  return GetComponentInParent<Rigidbody>();
}

Vector3 Collider::worldCenter() const { return transform()->TransformPoint(center); }

physics::Bounds Collider::bounds() const {
  physics::Bounds b;
  b.center = worldCenter();
  // With no built shape the result keeps the world centre and the default extents.
  if (slot_ && slot_->shape) {
    btVector3 lo, hi;
    slot_->shape->getAabb(physics::detail::ToBt(b.center, transform()->rotation()), lo, hi);
    // The centre is taken again from the box, since a shape need not be symmetric about its
    // origin: lo 1 and hi 5 on an axis give centre 3 and extent 2.
    b.center = physics::detail::FromBt((lo + hi) * 0.5f);
    b.extents = physics::detail::FromBt((hi - lo) * 0.5f);
  }
  return b;
}

// Clamps to the axis-aligned bounds, not the shape itself; a point inside them comes back
// unchanged.
Vector3 Collider::ClosestPointOnBounds(const Vector3& p) const {
  const physics::Bounds b = bounds();
  return glm::clamp(p, b.min(), b.max());
}

// Box ----------------------------------------------------------------------

Vector3 BoxCollider::ClosestPoint(const Vector3& p) const {
  const Transform* t = transform();
  const Vector3 s = glm::abs(t->lossyScale());
  const Quaternion q = t->rotation();
  const Vector3 c = worldCenter();
  // Scale goes into the half extents, so clamping happens in world units: size 2 at scale 3 gives
  // 3, and a local x of 5 becomes 3. The absolute values keep -h below h under negative scale.
  const Vector3 h = glm::abs(size) * s * 0.5f;
  const Vector3 local = glm::inverse(q) * (p - c);
  const Vector3 clamped = glm::clamp(local, -h, h);
  // Inside the box p is returned as given, free of rounding from the trip through local space.
  if (clamped == local) return p;
  return c + q * clamped;
}

// The leading number keeps kinds apart, so each collider class needs its own. Centre and scale are
// not part of the key.
void BoxCollider::ShapeKey(std::vector<float>& out) const {
  out.push_back(0);
  out.push_back(size.x);
  out.push_back(size.y);
  out.push_back(size.z);
}

// Sphere -------------------------------------------------------------------

Vector3 SphereCollider::ClosestPoint(const Vector3& p) const {
  const Vector3 s = glm::abs(transform()->lossyScale());
  // The largest axis scale is used so that it stays a sphere: radius 0.5 at scale (1, 2, 3) gives
  // 1.5.
  const float r = std::abs(radius) * std::max({s.x, s.y, s.z});
  const Vector3 c = worldCenter();
  const Vector3 d = p - c;
  const float len = glm::length(d);
  // Also catches a point exactly at the centre, so the division below never sees zero.
  if (len <= r) return p;
  return c + d * (r / len);
}

void SphereCollider::ShapeKey(std::vector<float>& out) const {
  out.push_back(1);
  out.push_back(radius);
}

// Capsule ------------------------------------------------------------------

void CapsuleCollider::WorldSegment(Vector3& a, Vector3& b, float& worldRadius) const {
  const Transform* t = transform();
  const Vector3 s = glm::abs(t->lossyScale());
  // Clamped because it indexes the vectors below.
  const int d = std::clamp(direction, 0, 2);
  // The radius follows the larger scale of the two axes across the capsule.
  const float across = d == 0 ? std::max(s.y, s.z) : d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  worldRadius = std::abs(radius) * across;
  // height includes both caps: height 2 and radius 0.5 at scale 1 leave 0.5 on each side of the
  // centre. A height below twice the radius gives 0, and the capsule becomes a sphere.
  const float half = std::max(std::abs(height) * s[d] * 0.5f - worldRadius, 0.0f);
  Vector3 axis(0);
  axis[d] = 1;
  const Vector3 c = worldCenter();
  const Vector3 w = t->rotation() * axis;
  a = c - w * half;
  b = c + w * half;
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& p) const {
  Vector3 a, b;
  float r;
  WorldSegment(a, b, r);
  const Vector3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A segment of zero length has a equal to b, so k is 0 and the division is skipped.
  const float k = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  const Vector3 onAxis = a + ab * k;
  const Vector3 d = p - onAxis;
  const float len = glm::length(d);
  if (len <= r) return p;
  return onAxis + d * (r / len);
}

void CapsuleCollider::ShapeKey(std::vector<float>& out) const {
  out.push_back(2);
  out.push_back(radius);
  out.push_back(height);
  out.push_back(static_cast<float>(direction));
}

// Mesh ---------------------------------------------------------------------

void MeshCollider::SetMesh(std::vector<Vector3> verts, std::vector<int> tris) {
  vertices = std::move(verts);
  triangles = std::move(tris);
  // ShapeKey holds only this version and the element counts, so new data of the same size would
  // otherwise give the same key. Changes to the mesh should go through here.
  ++meshVersion_;
}

namespace {
// Tries the regions in turn: corner a, corner b, edge ab, corner c, edge ac, edge bc, and finally
// the face. Each test relies on the earlier ones having failed.
Vector3 ClosestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
  // Ericson, Real-Time Collision Detection 5.1.5.
  const Vector3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vector3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  // The fraction along ab: with ab of length 2 and p above 1.5, d1 is 3 and d3 is -1, which gives
  // 0.75.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vector3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // Reached when p projects inside the triangle; the weights of b and c are scaled so that all
  // three sum to 1.
  const float denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}
}  // namespace

// Tests every triangle in world space, so the cost grows with the mesh. It finds the nearest
// surface point even for a p inside the mesh, where the other shapes return p itself. With no
// triangles the result is the transform's position.
Vector3 MeshCollider::ClosestPoint(const Vector3& p) const {
  const Transform* t = transform();
  Vector3 best = t->position();
  float bestD = 1e30f;
  // Written as i + 2 so that an empty list doesn't wrap the unsigned size and one or two leftover
  // indices are ignored.
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const auto at = [&](size_t k) {
      const int idx = triangles[i + k];
      // An index out of range stands for the transform's position instead of reading past the
      // array.
      return idx >= 0 && static_cast<size_t>(idx) < vertices.size()
                 ? t->TransformPoint(vertices[static_cast<size_t>(idx)])
                 : t->position();
    };
    const Vector3 q = ClosestOnTriangle(p, at(0), at(1), at(2));
    const float d = glm::length(q - p);
    if (d < bestD) {
      bestD = d;
      best = q;
    }
  }
  return best;
}

void MeshCollider::ShapeKey(std::vector<float>& out) const {
  out.push_back(3);
  out.push_back(convex ? 1.0f : 0.0f);
  out.push_back(static_cast<float>(meshVersion_));
  out.push_back(static_cast<float>(vertices.size()));
  out.push_back(static_cast<float>(triangles.size()));
  // Attached to a moving body a concave mesh is built as its hull; a change of kind rebuilds.
  const Rigidbody* rb = attachedRigidbody();
  // Gaining or losing a body, or switching isKinematic, changes the key even when the mesh stays
  // the same.
  out.push_back(rb ? (rb->isKinematic ? 2.0f : 1.0f) : 0.0f);
}

}  // namespace engine

ENGINE_ENUM(engine::PhysicMaterialCombine, {"Average", engine::PhysicMaterialCombine::Average},
            {"Minimum", engine::PhysicMaterialCombine::Minimum}, {"Multiply", engine::PhysicMaterialCombine::Multiply},
            {"Maximum", engine::PhysicMaterialCombine::Maximum});

ENGINE_REFLECT_AS(engine::Collider, engine::Component, "Collider") {
  t.Field("isTrigger", &engine::Collider::isTrigger);
  t.Field("center", &engine::Collider::center);
  t.Field("material", &engine::Collider::material);
}
// The shapes name engine::Collider as their base and list only the fields they add.
ENGINE_REFLECT_AS(engine::BoxCollider, engine::Collider, "BoxCollider") { t.Field("size", &engine::BoxCollider::size); }
ENGINE_REFLECT_AS(engine::SphereCollider, engine::Collider, "SphereCollider") {
  t.Field("radius", &engine::SphereCollider::radius);
}
ENGINE_REFLECT_AS(engine::CapsuleCollider, engine::Collider, "CapsuleCollider") {
  t.Field("radius", &engine::CapsuleCollider::radius);
  t.Field("height", &engine::CapsuleCollider::height);
  t.Field("direction", &engine::CapsuleCollider::direction);
}
ENGINE_REFLECT_AS(engine::MeshCollider, engine::Collider, "MeshCollider") {
  t.Field("convex", &engine::MeshCollider::convex);
  t.Field("vertices", &engine::MeshCollider::vertices);
  t.Field("triangles", &engine::MeshCollider::triangles);
}
