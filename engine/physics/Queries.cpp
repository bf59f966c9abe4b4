/*
 * Turns the public query calls into work for the current physics world. Rays and casts first go
 * through Prepare, which rejects useless input, normalises the direction, bounds the distance and
 * confirms that a world exists; only then is the world used. Overlaps have no direction, so their
 * shared helpers check for the world themselves. Shapes are made by the world and passed on with a
 * filter built from the layer mask and trigger choice. With no world, queries report nothing and
 * settings return their defaults.
 */
#include "engine/physics/Queries.h"

#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/physics/detail/PhysicsWorld.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <algorithm>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using physics::detail::PhysicsWorld;
using physics::detail::QueryFilter;

namespace {
// Rays without a length reach this far: well past the edge of any map.
constexpr float Unbounded = 100000.0f;

// Callers may use the world unchecked only after this returns true. It rewrites maxDistance in
// place, which is the caller's own by-value parameter. A direction of (0, 0, 5) with distance -1
// gives unit (0, 0, 1) and distance 100000.
bool Prepare(const Vector3& dir, float& maxDistance, Vector3& unit) {
  const float len = glm::length(dir);
  // A near-zero direction can't be normalised without dividing by almost nothing, and a distance
  // of exactly 0 counts as no query. A negative distance is not rejected, as it means unbounded.
  if (len < 1e-8f || maxDistance == 0) return false;
  unit = dir / len;
  if (maxDistance < 0 || maxDistance > Unbounded) maxDistance = Unbounded;
  return PhysicsWorld::Current() != nullptr;
}

QueryFilter Filter(std::uint32_t mask, QueryTriggerInteraction q) {
  QueryFilter f;
  f.mask = mask;
  f.triggers = q;
  return f;
}

// Gives the turn from the y axis to the line p1-p2. For p1 (0, 0, 0) and p2 (2, 0, 0) it turns y
// onto x; callers pair it with length 2 and centre (1, 0, 0).
Quaternion CapsuleRotation(const Vector3& p1, const Vector3& p2) {
  // Bullet's capsule lies along y.
  const Vector3 d = p2 - p1;
  // Coinciding ends leave no axis to normalise. The capsule is then just a sphere, so any rotation
  // will do.
  if (glm::length(d) < 1e-6f) return Quaternion(1, 0, 0, 0);
  return glm::rotation(Vector3(0, 1, 0), glm::normalize(d));
}
}  // namespace

// These three return null for a hit that has no collider, such as a default-constructed one.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
SceneObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

Vector3 Physics::gravity() {
  auto* w = PhysicsWorld::Current();
  return w ? w->gravity : Vector3(0, -9.81f, 0);
}

// Without a world the value is dropped, not kept for a later one.
void Physics::SetGravity(const Vector3& g) {
  if (auto* w = PhysicsWorld::Current()) w->gravity = g;
}

bool Physics::queriesHitTriggers() {
  auto* w = PhysicsWorld::Current();
  return w ? w->queriesHitTriggers : true;
}

void Physics::SetQueriesHitTriggers(bool on) {
  if (auto* w = PhysicsWorld::Current()) w->queriesHitTriggers = on;
}

// The matrix stores which layers collide while this interface speaks of ignoring, hence the
// negation here and in the getter.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { physics::detail::SetLayersCollide(a, b, !ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !physics::detail::LayersCollide(a, b); }
std::uint32_t Physics::CollisionMask(int layer) { return physics::detail::CollisionMaskOf(layer); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction q) {
  Vector3 d;
  // On this early return hit is left untouched, so read it only after a true result.
  if (!Prepare(direction, maxDistance, d)) return false;
  return PhysicsWorld::Current()->RayClosest(origin, d, maxDistance, Filter(layerMask, q), hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction q) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

// Clearing comes before Prepare, so a rejected query leaves an empty list instead of the hits of
// an earlier call.
int Physics::RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                        float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction q) {
  hits.clear();
  Vector3 d;
  if (!Prepare(direction, maxDistance, d)) return 0;
  return PhysicsWorld::Current()->RayAll(origin, d, maxDistance, Filter(layerMask, q), hits);
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* buffer, int capacity,
                             float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction q) {
  if (!buffer || capacity <= 0) return 0;
  // Keeps its capacity between calls, so repeated queries on a thread can reuse the memory. Each
  // thread has its own copy, so threads don't share results.
  static thread_local std::vector<RaycastHit> scratch;
  const int n = RaycastAll(origin, direction, scratch, maxDistance, layerMask, q);
  // With 5 hits and a capacity of 3, three are copied and 3 is returned. As the hits come
  // unordered, these need not be the nearest three.
  const int k = std::min(n, capacity);
  std::copy_n(scratch.begin(), k, buffer);
  return k;
}

// The length of the segment becomes the ray's reach, while Raycast normalises the direction. From
// (0, 0, 0) to (3, 4, 0) this is a ray along (0.6, 0.8, 0) with distance 5. Coinciding ends give
// false.
bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, std::uint32_t layerMask,
                       QueryTriggerInteraction q) {
  const float len = glm::length(end - start);
  if (len < 1e-8f) return false;
  return Raycast(start, end - start, hit, len, layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, std::uint32_t layerMask, QueryTriggerInteraction q) {
  RaycastHit hit;
  return Linecast(start, end, hit, layerMask, q);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction q) {
  Vector3 d;
  if (!Prepare(direction, maxDistance, d)) return false;
  auto* w = PhysicsWorld::Current();
  // The last two arguments choose the form of the result: a single hit here, a list in the All
  // variants, with the other pointer null. A sphere looks the same however it is turned, so the
  // identity rotation is enough.
  return w->Sweep(w->QuerySphere(radius), Quaternion(1, 0, 0, 0), origin, d, maxDistance, Filter(layerMask, q), &hit,
                  nullptr);
}

int Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction, std::vector<RaycastHit>& hits,
                           float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction q) {
  hits.clear();
  Vector3 d;
  if (!Prepare(direction, maxDistance, d)) return 0;
  auto* w = PhysicsWorld::Current();
  w->Sweep(w->QuerySphere(radius), Quaternion(1, 0, 0, 0), origin, d, maxDistance, Filter(layerMask, q), nullptr,
           &hits);
  // The count comes from the list itself, as the result of Sweep is not used here.
  return static_cast<int>(hits.size());
}

bool Physics::CapsuleCast(const Vector3& p1, const Vector3& p2, float radius, const Vector3& direction, RaycastHit& hit,
                          float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction q) {
  Vector3 d;
  if (!Prepare(direction, maxDistance, d)) return false;
  auto* w = PhysicsWorld::Current();
  // QueryCapsule gets the distance between the cap centres, not the full height. Centres 2 apart
  // with radius 0.5 make a capsule 3 long from end to end, placed at their midpoint.
  return w->Sweep(w->QueryCapsule(radius, glm::length(p2 - p1)), CapsuleRotation(p1, p2), (p1 + p2) * 0.5f, d,
                  maxDistance, Filter(layerMask, q), &hit, nullptr);
}

int Physics::CapsuleCastAll(const Vector3& p1, const Vector3& p2, float radius, const Vector3& direction,
                            std::vector<RaycastHit>& hits, float maxDistance, std::uint32_t layerMask,
                            QueryTriggerInteraction q) {
  hits.clear();
  Vector3 d;
  if (!Prepare(direction, maxDistance, d)) return 0;
  auto* w = PhysicsWorld::Current();
  w->Sweep(w->QueryCapsule(radius, glm::length(p2 - p1)), CapsuleRotation(p1, p2), (p1 + p2) * 0.5f, d, maxDistance,
           Filter(layerMask, q), nullptr, &hits);
  return static_cast<int>(hits.size());
}

bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hit,
                      const Quaternion& orientation, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction q) {
  Vector3 d;
  if (!Prepare(direction, maxDistance, d)) return false;
  auto* w = PhysicsWorld::Current();
  // The box is given by half extents: (0.5, 0.5, 0.5) is a cube with sides of 1.
  return w->Sweep(w->QueryBox(halfExtents), orientation, center, d, maxDistance, Filter(layerMask, q), &hit, nullptr);
}

int Physics::BoxCastAll(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                        std::vector<RaycastHit>& hits, const Quaternion& orientation, float maxDistance,
                        std::uint32_t layerMask, QueryTriggerInteraction q) {
  hits.clear();
  Vector3 d;
  if (!Prepare(direction, maxDistance, d)) return 0;
  auto* w = PhysicsWorld::Current();
  w->Sweep(w->QueryBox(halfExtents), orientation, center, d, maxDistance, Filter(layerMask, q), nullptr, &hits);
  return static_cast<int>(hits.size());
}

namespace {
using physics::detail::OverlapSink;

// The vector and the caller's buffer forms both end here, since the sink hides where the colliders
// go. Note that Overlap takes position before rotation, the reverse of Sweep.
int OverlapSphereInto(const Vector3& center, float radius, OverlapSink& out, std::uint32_t layerMask,
                      QueryTriggerInteraction q) {
  auto* w = PhysicsWorld::Current();
  if (!w) return 0;
  return w->Overlap(w->QuerySphere(radius), center, Quaternion(1, 0, 0, 0), Filter(layerMask, q), out);
}

int OverlapBoxInto(const Vector3& center, const Vector3& halfExtents, OverlapSink& out, const Quaternion& orientation,
                   std::uint32_t layerMask, QueryTriggerInteraction q) {
  auto* w = PhysicsWorld::Current();
  if (!w) return 0;
  return w->Overlap(w->QueryBox(halfExtents), center, orientation, Filter(layerMask, q), out);
}

int OverlapCapsuleInto(const Vector3& p0, const Vector3& p1, float radius, OverlapSink& out, std::uint32_t layerMask,
                       QueryTriggerInteraction q) {
  auto* w = PhysicsWorld::Current();
  if (!w) return 0;
  // Same midpoint, length and rotation as in CapsuleCast, so a cast and an overlap with equal end
  // points describe the same capsule.
  return w->Overlap(w->QueryCapsule(radius, glm::length(p1 - p0)), (p0 + p1) * 0.5f, CapsuleRotation(p0, p1),
                    Filter(layerMask, q), out);
}
}  // namespace

int Physics::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, std::uint32_t layerMask,
                           QueryTriggerInteraction q) {
  // Cleared here because the helper returns early without a world, and old colliders would
  // otherwise remain.
  out.clear();
  OverlapSink sink(out);
  return OverlapSphereInto(center, radius, sink, layerMask, q);
}

int Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents, std::vector<Collider*>& out,
                        const Quaternion& orientation, std::uint32_t layerMask, QueryTriggerInteraction q) {
  out.clear();
  OverlapSink sink(out);
  return OverlapBoxInto(center, halfExtents, sink, orientation, layerMask, q);
}

int Physics::OverlapCapsule(const Vector3& p0, const Vector3& p1, float radius, std::vector<Collider*>& out,
                            std::uint32_t layerMask, QueryTriggerInteraction q) {
  out.clear();
  OverlapSink sink(out);
  return OverlapCapsuleInto(p0, p1, radius, sink, layerMask, q);
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                   std::uint32_t layerMask, QueryTriggerInteraction q) {
  // An empty buffer can hold no result, so the world isn't searched at all.
  if (results.empty()) return 0;
  OverlapSink sink(results);
  return OverlapSphereInto(center, radius, sink, layerMask, q);
}

int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation, std::uint32_t layerMask, QueryTriggerInteraction q) {
  if (results.empty()) return 0;
  OverlapSink sink(results);
  return OverlapBoxInto(center, halfExtents, sink, orientation, layerMask, q);
}

int Physics::OverlapCapsuleNonAlloc(const Vector3& p0, const Vector3& p1, float radius, std::span<Collider*> results,
                                    std::uint32_t layerMask, QueryTriggerInteraction q) {
  // After the call, read only as many entries as the returned count; the rest are not reset here.
  if (results.empty()) return 0;
  OverlapSink sink(results);
  return OverlapCapsuleInto(p0, p1, radius, sink, layerMask, q);
}

// A one-entry buffer ends the search at the first collider found, which is enough for a yes or no.
// The default mask leaves out layer 2, unlike the overlap calls, so with defaults OverlapSphere
// can find a collider that this passes over.
bool Physics::CheckSphere(const Vector3& center, float radius, std::uint32_t layerMask, QueryTriggerInteraction q) {
  Collider* first = nullptr;
  return OverlapSphereNonAlloc(center, radius, std::span<Collider*>(&first, 1), layerMask, q) > 0;
}

}  // namespace engine
