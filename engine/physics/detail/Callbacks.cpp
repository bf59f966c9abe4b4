/*
 * Decides what Bullet's queries, pairs and steps get to see, and turns query hits into engine
 * results. An object's user index tells whether its user pointer is a collider slot or a body
 * slot, and the filters and callbacks start from that. Ray hits on boxes, spheres and capsules are
 * recomputed exactly, while meshes and sweeps keep Bullet's answer. DynamicsWorld keeps movers_, a
 * list without the static colliders, through its add and remove overrides, and runs its island,
 * bounding box and kinematic passes over it. Its integration step also applies rotation locks, the
 * spin limit and a sweep for fast bodies.
 */
#include "engine/physics/detail/Callbacks.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>

#include "engine/object/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/Convert.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine::physics::detail {

Collider* ResolveCollider(const btCollisionObject* o, int childIndex) {
  if (!o) return nullptr;
  // The index has to be checked before the cast, since it alone tells which slot type the pointer
  // holds.
  switch (o->getUserIndex()) {
    case OwnerCollider:
      return static_cast<ColliderSlot*>(o->getUserPointer())->collider;
    case OwnerBody: {
      auto* bs = static_cast<BodySlot*>(o->getUserPointer());
      if (bs->children.empty()) return nullptr;
      // With three children, index 2 gives the third; -1 or 7 falls through to the first, so a hit
      // on a body that has colliders still names one.
      if (childIndex >= 0 && static_cast<size_t>(childIndex) < bs->children.size())
        return bs->children[static_cast<size_t>(childIndex)]->collider;
      return bs->children[0]->collider;
    }
    default:
      return nullptr;
  }
}

bool QueryAccepts(const Collider* c, std::uint32_t mask, QueryTriggerInteraction q) {
  if (!c || !Layers::InMask(c->gameObject()->layer(), mask)) return false;
  if (!c->isTrigger) return true;
  if (q == QueryTriggerInteraction::Ignore) return false;
  if (q == QueryTriggerInteraction::Collide) return true;
  // Neither Ignore nor Collide was asked for, so the world's setting decides; with no world,
  // triggers count.
  auto* w = PhysicsWorld::Current();
  return w ? w->queriesHitTriggers : true;
}

bool StartsInside(const Collider* c, const Vector3& p) {
  if (!c || c->shapeKind() == ColliderShape::Mesh) return false;
  // For a point inside or on the shape the closest point is the point itself, so a distance near
  // zero means inside.
  return glm::length(c->ClosestPoint(p) - p) < 1e-5f;
}

namespace {
// Exact ray tests for the primitive shapes: Bullet's convex ray cast is a few
// millimetres off on large boxes, which a wheel's damper would feel as noise.
// Each answers a miss, a hit at t, or a start inside the shape (or on it),
// which a ray does not count as a hit.
enum RayAnswer { NotPrimitive = -1, Miss = 0, Hit = 1, Inside = 2 };

// How near the surface a start counts as inside, as StartsInside has it.
constexpr float InsideTolerance = 1e-5f;

// Works in the box's own space, where each axis gives a slab between two faces; the ray hits if it
// is inside the three slabs at once. Turning keeps lengths, so t is still a world distance for a
// unit dir.
RayAnswer RayBox(const BoxCollider* b, const Vector3& from, const Vector3& dir, float& t, Vector3& n) {
  const Transform* tr = b->transform();
  const Quaternion q = tr->rotation();
  const Quaternion inv = glm::inverse(q);
  // Negative sizes or scales give the same box.
  const Vector3 h = glm::abs(b->size) * glm::abs(tr->lossyScale()) * 0.5f;
  const Vector3 o = inv * (from - b->worldCenter());
  // The part of the start that sticks out beyond the faces, per axis; it is zero inside.
  if (glm::length(glm::max(glm::abs(o) - h, Vector3(0))) < InsideTolerance) return Inside;
  const Vector3 d = inv * dir;
  float tmin = -1e30f, tmax = 1e30f;
  int axis = -1;
  float sign = 1;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: dividing would blow up, and the ray can only hit if it
    // already runs between them.
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -h[i] || o[i] > h[i]) return Miss;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
    // Going up the axis, the ray enters by the low face, whose normal is -1; the swap below means
    // it comes from the other side.
    float s = -1;
    if (t1 > t2) std::swap(t1, t2), s = 1;
    // The latest entry and the earliest exit bound the hit. With half size 1, a start at x = -3
    // and dir +x, the values are 2 and 4: a hit at 2 with normal -x.
    if (t1 > tmin) tmin = t1, axis = i, sign = s;
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return Miss;
  }
  // A negative entry means that the box lies behind the start.
  if (axis < 0 || tmin < 0) return Miss;
  t = tmin;
  Vector3 ln(0);
  ln[axis] = sign;
  n = q * ln;
  return Hit;
}

// Needs a unit dir, as the quadratic leaves out its squared length. For a centre 5 ahead and
// radius 1, b is -5, cc is 24 and disc is 1, so t is 4.
bool RaySphere(const Vector3& c, float r, const Vector3& from, const Vector3& dir, float& t, Vector3& n) {
  const Vector3 m = from - c;
  const float b = glm::dot(m, dir);
  const float cc = glm::dot(m, m) - r * r;
  // Outside and heading away, so no root can lie ahead.
  if (cc > 0 && b > 0) return false;
  const float disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  // The nearer root is behind the start, which is also the case for a start inside; that counts as
  // a miss.
  if (t < 0) return false;
  n = glm::normalize(from + dir * t - c);
  return true;
}

RayAnswer RayCapsule(const CapsuleCollider* cap, const Vector3& from, const Vector3& dir, float& t, Vector3& n) {
  Vector3 a, b;
  float r;
  cap->WorldSegment(a, b, r);
  {
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // The nearest point on the core segment, clamped to its ends. If both ends coincide, k is 0
    // and the capsule is a sphere.
    const float k = len2 > 0 ? std::clamp(glm::dot(from - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    if (glm::length(from - (a + ab * k)) - r < InsideTolerance) return Inside;
  }
  bool any = false;
  float best = 1e30f;
  Vector3 bestN(0);
  float ts;
  Vector3 ns;
  // Whole spheres are tested at both ends. Their inner halves do no harm: a ray from outside
  // crosses the capsule's real surface first, and the smaller t wins.
  for (const Vector3& c : {a, b})
    if (RaySphere(c, r, from, dir, ts, ns) && ts < best) best = ts, bestN = ns, any = true;
  // The side: the ray against the infinite cylinder, kept between the caps.
  const Vector3 axis = b - a;
  const float len = glm::length(axis);
  if (len > 1e-6f) {
    const Vector3 u = axis / len;
    const Vector3 m = from - a;
    // Taking out the part along the axis leaves a circle test in the plane across it, with A t² +
    // 2 B t + C = 0.
    const Vector3 dp = dir - u * glm::dot(dir, u);
    const Vector3 mp = m - u * glm::dot(m, u);
    const float A = glm::dot(dp, dp), B = glm::dot(dp, mp), C = glm::dot(mp, mp) - r * r;
    // Otherwise the ray runs along the axis and can only meet the end spheres.
    if (A > 1e-12f) {
      const float disc = B * B - A * C;
      if (disc >= 0) {
        const float tc = (-B - std::sqrt(disc)) / A;
        const float along = glm::dot(m + dir * tc, u);
        // The cylinder has no ends, so a hit counts only where its place along the axis lies
        // between the two centres.
        if (tc >= 0 && along >= 0 && along <= len && tc < best) {
          best = tc;
          const Vector3 p = from + dir * tc;
          bestN = glm::normalize(p - (a + u * along));
          any = true;
        }
      }
    }
  }
  if (!any) return Miss;
  t = best;
  n = bestN;
  return Hit;
}

// Not a primitive: Bullet's answer stands.
RayAnswer ExactRay(const Collider* c, const Vector3& from, const Vector3& dir, float& t, Vector3& n) {
  switch (c->shapeKind()) {
    case ColliderShape::Box:
      return RayBox(static_cast<const BoxCollider*>(c), from, dir, t, n);
    case ColliderShape::Sphere: {
      const auto* s = static_cast<const SphereCollider*>(c);
      const Vector3 sc = glm::abs(c->transform()->lossyScale());
      const Vector3 centre = c->worldCenter();
      // The largest scale sets the radius, so the shape stays a sphere: radius 0.5 at scale (1, 2,
      // 1) gives 1.
      const float r = std::abs(s->radius) * std::max({sc.x, sc.y, sc.z});
      if (glm::length(from - centre) - r < InsideTolerance) return Inside;
      return RaySphere(centre, r, from, dir, t, n) ? Hit : Miss;
    }
    case ColliderShape::Capsule:
      return RayCapsule(static_cast<const CapsuleCollider*>(c), from, dir, t, n);
    case ColliderShape::Mesh:
      break;
  }
  return NotPrimitive;
}


}  // namespace

bool PassesProxy(const btBroadphaseProxy* proxy, const QueryFilter& f) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (!o || o == f.ignore || o->getUserIndex() == OwnerQuery) return false;
  if (o->getUserIndex() == OwnerCollider) {
    const Collider* c = static_cast<const ColliderSlot*>(o->getUserPointer())->collider;
    // A trigger riding on the ignored body belongs to it too.
    if (f.ignore && c->simulationSlot() && c->simulationSlot()->body &&
        c->simulationSlot()->body->body.get() == f.ignore)
      return false;
    return Layers::InMask(c->gameObject()->layer(), f.mask);
  }
  // A body passes without a layer check, because its colliders may be on different layers;
  // QueryAccepts judges the one that is hit.
  return true;
}

bool RayCallback::needsCollision(btBroadphaseProxy* proxy) const { return PassesProxy(proxy, filter_); }

btScalar RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  Collider* c = ResolveCollider(r.m_collisionObject, child);
  const Vector3 normal = normalInWorldSpace
                             ? FromBt(r.m_hitNormalLocal)
                             : FromBt(r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
  Offer(c, r.m_collisionObject, r.m_hitFraction, normal);
  // Bullet cuts later tests at this fraction. When collecting, Offer leaves it unchanged, so
  // farther hits still arrive.
  return m_closestHitFraction;
}

// Returns true when the object's colliders have been offered without Bullet's own ray test. One
// mesh hands the whole body back to Bullet, and that is checked before the first offer so that no
// collider is offered twice.
bool RayCallback::AnswerExactly(const btCollisionObject* o) {
  switch (o->getUserIndex()) {
    case OwnerCollider: {
      Collider* c = static_cast<const ColliderSlot*>(o->getUserPointer())->collider;
      if (c->shapeKind() == ColliderShape::Mesh) return false;
      Offer(c, o, 1, Vector3(0));
      return true;
    }
    case OwnerBody: {
      const auto* bs = static_cast<const BodySlot*>(o->getUserPointer());
      for (const ColliderSlot* cs : bs->children)
        if (cs->collider->shapeKind() == ColliderShape::Mesh) return false;
      // For a ray with length, Offer replaces the fraction 1 and the zero normal by the exact
      // ones.
      for (const ColliderSlot* cs : bs->children) Offer(cs->collider, o, 1, Vector3(0));
      return true;
    }
    default:
      return false;
  }
}

void RayCallback::Offer(Collider* c, const btCollisionObject* o, float fraction, const Vector3& normal) {
  if (!QueryAccepts(c, filter_.mask, filter_.triggers)) return;
  const Vector3 from = FromBt(from_);
  RaycastHit h;
  const Vector3 span = FromBt(to_ - from_);
  const float length = glm::length(span);
  float t = 0;
  Vector3 n(0);
  // The exact test also tells a start inside the shape, which is no hit.
  const RayAnswer exact = length > 0              ? ExactRay(c, from, span / length, t, n)
                          : StartsInside(c, from) ? Inside
                                                  : NotPrimitive;
  // ExactRay knows no end of the ray, so hits past its length are dropped here.
  if (exact == Miss || exact == Inside || (exact == Hit && t > length)) return;
  if (exact == Hit) {
    // A hit 5 along a ray of 20 becomes 0.25.
    fraction = t / length;
    h.normal = n;
  } else {
    h.normal = normal;
  }
  // Tested after the exact fraction is in, since that may differ from the one Bullet reported.
  if (!all_ && fraction > m_closestHitFraction) return;
  h.point = FromBt(from_.lerp(to_, fraction));
  if (glm::length(h.normal) > 1e-6f) h.normal = glm::normalize(h.normal);
  h.collider = c;
  // Bullet's hasHit looks at this pointer.
  m_collisionObject = o;
  if (all_) {
    h.distance = fraction;  // scaled to metres by the caller
    all_->push_back(h);
    return;
  }
  m_closestHitFraction = fraction;
  closest = h;
}

bool SweepCallback::needsCollision(btBroadphaseProxy* proxy) const { return PassesProxy(proxy, filter_); }

btScalar SweepCallback::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
  const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  Collider* c = ResolveCollider(r.m_hitCollisionObject, child);
  if (!QueryAccepts(c, filter_.mask, filter_.triggers)) return m_closestHitFraction;
  // Overlapping at the start is not a hit of the sweep.
  if (r.m_hitFraction <= 1e-6f || StartsInside(c, from_)) return m_closestHitFraction;
  RaycastHit h;
  // In world space despite the field's name; Bullet's own closest-hit callback reads it so.
  h.point = FromBt(r.m_hitPointLocal);
  h.normal = normalInWorldSpace ? FromBt(r.m_hitNormalLocal)
                                : FromBt(r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
  if (glm::length(h.normal) > 1e-6f) h.normal = glm::normalize(h.normal);
  h.distance = r.m_hitFraction * length_;
  h.collider = c;
  if (all_) {
    all_->push_back(h);
    // The fraction is left as it was, so that Bullet goes on to report farther hits.
    return m_closestHitFraction;
  }
  if (r.m_hitFraction <= m_closestHitFraction) {
    m_closestHitFraction = r.m_hitFraction;
    closest = h;
    hasHit = true;
  }
  return m_closestHitFraction;
}

namespace {
struct PairSide {
  int layer = 0;
  bool trigger = false;
  bool moving = false;  // a dynamic (not kinematic) body
  const BodySlot* body = nullptr;
};

bool Describe(const btBroadphaseProxy* proxy, PairSide& s) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (!o) return false;
  if (o->getUserIndex() == OwnerBody) {
    auto* bs = static_cast<const BodySlot*>(o->getUserPointer());
    // The layer is that of the body's own object, not of its child colliders.
    s.layer = bs->rb->gameObject()->layer();
    s.moving = !bs->rb->isKinematic;
    s.body = bs;
    return true;
  }
  if (o->getUserIndex() == OwnerCollider) {
    auto* cs = static_cast<const ColliderSlot*>(o->getUserPointer());
    s.layer = cs->collider->gameObject()->layer();
    // Taken from the slot rather than from the component's isTrigger, which may have changed since
    // the shape was built.
    s.trigger = cs->builtTrigger;
    s.body = cs->body;
    return true;
  }
  return false;
}
}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  PairSide x, y;
  if (!Describe(a, x) || !Describe(b, y)) return false;
  if (x.body && x.body == y.body) return false;  // a body's own trigger
  // Two solids that no force can move have nothing to resolve, such as a kinematic body on a
  // static floor. A trigger keeps the pair, so a kinematic body still meets it.
  if (!x.moving && !y.moving && !x.trigger && !y.trigger) return false;
  // Two triggers meet only when one of them rides on a body.
  if (x.trigger && y.trigger && !x.body && !y.body) return false;
  return LayersCollide(x.layer, y.layer);
}

namespace {
// Island building over the moving objects only; the same work as Bullet's, in
// the order of the mover list, with each object's place in the world's array
// kept where the island builder looks for it.
class MoverIslands : public btSimulationIslandManager {
 public:
  explicit MoverIslands(const std::vector<btCollisionObject*>* movers) : movers_(movers) {}

  // Numbers the dynamic objects from 0 in list order. storeIslandActivationState counts again in
  // the same way, so movers_ must not change between the two.
  void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
    int index = 0;
    for (btCollisionObject* o : *movers_) {
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
  }

  void storeIslandActivationState(btCollisionWorld*) override {
    int index = 0;
    for (btCollisionObject* o : *movers_) {
      if (!o->isStaticOrKinematicObject()) {
        // The running number gives way to the root of its group, so objects that touch end up with
        // the same tag.
        o->setIslandTag(getUnionFind().find(index));
        getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
        o->setCompanionId(-1);
        ++index;
      } else {
        // Static and kinematic objects belong to no island, so they do not join the things resting
        // on them into one.
        o->setIslandTag(-1);
        o->setCompanionId(-2);
      }
    }
  }

 private:
  const std::vector<btCollisionObject*>* movers_;
};

bool IsStaticCollider(const btCollisionObject* o) { return !btRigidBody::upcast(o) && o->isStaticObject(); }
}  // namespace

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  // The base made its own island manager; it frees whatever sits there the same way.
  m_islandManager->~btSimulationIslandManager();
  btAlignedFree(m_islandManager);
  // Allocated with btAlignedAlloc because the base class frees it with btAlignedFree. The list is
  // passed by address, so later changes to it are seen.
  m_islandManager = new (btAlignedAlloc(sizeof(MoverIslands), 16)) MoverIslands(&movers_);
  setForceUpdateAllAabbs(false);
}

void DynamicsWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  if (IsStaticCollider(o)) {
    o->setUserIndex3(-1);
    return;
  }
  // User index 3 holds the object's place in movers_, with -1 for not listed. Bullet's
  // addRigidBody also comes through here, so bodies get listed too.
  o->setUserIndex3(static_cast<int>(movers_.size()));
  movers_.push_back(o);
}

void DynamicsWorld::DropMover(btCollisionObject* o) {
  const int i = o->getUserIndex3();
  // Makes a second drop, or one for a static collider, do nothing.
  if (i < 0 || static_cast<size_t>(i) >= movers_.size() || movers_[static_cast<size_t>(i)] != o) return;
  // Order matters for the islands' determinism only within a step, so swapping is fine.
  movers_[static_cast<size_t>(i)] = movers_.back();
  // Dropping B from [A, B, C, D] leaves [A, D, C], with D now at 1.
  movers_[static_cast<size_t>(i)]->setUserIndex3(i);
  movers_.pop_back();
  // Has to come last: if o was itself the last entry, the line above the pop has just given it a
  // place again.
  o->setUserIndex3(-1);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* o) {
  // The base call passes a rigid body on to removeRigidBody, which drops it there.
  if (!btRigidBody::upcast(o)) DropMover(o);
  btDiscreteDynamicsWorld::removeCollisionObject(o);
}

void DynamicsWorld::removeRigidBody(btRigidBody* b) {
  DropMover(b);
  btDiscreteDynamicsWorld::removeRigidBody(b);
}

void DynamicsWorld::updateAabbs() {
  // Inactive objects keep their old box, so code that moves one must refresh it itself.
  for (btCollisionObject* o : movers_)
    if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
}

// Bullet works out a kinematic body's velocity from how far it moved since the last save.
void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  for (btCollisionObject* o : movers_)
    if (btRigidBody* b = btRigidBody::upcast(o);
        b && b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING)
      b->saveKinematicState(timeStep);
}

void DynamicsWorld::integrateTransforms(btScalar timeStep) {
  if (bodies) {
    for (BodySlot* bs : *bodies) {
      btRigidBody* b = bs->body.get();
      if (!b || !bs->inWorld || bs->rb->isKinematic || !b->isActive()) continue;
      const int k = bs->rb->constraints;
      btVector3 w = b->getAngularVelocity();
      if (k & RigidbodyConstraints::FreezeRotation) {
        // Bullet's body frame is turned by principalRot against the object; undoing that makes the
        // locks act about the object's own axes.
        const btQuaternion objRot = b->getWorldTransform().getRotation() * ToBt(bs->principalRot).inverse();
        const btMatrix3x3 m(objRot);
        for (int axis = 0; axis < 3; ++axis) {
          if (!(k & (RigidbodyConstraints::FreezeRotationX << axis))) continue;
          const btVector3 a = m.getColumn(axis);
          // Removes the spin about this axis: on an unturned object with Z locked, (1, 2, 3)
          // becomes (1, 2, 0).
          w -= a * w.dot(a);
        }
      }
      const float maxW = bs->rb->maxAngularVelocity;
      // Comes after the locks, so locked spin does not use up the limit. A spin of 14 with limit 7
      // is halved; a negative limit means none.
      if (maxW >= 0 && w.length2() > maxW * maxW) w *= maxW / w.length();
      b->setAngularVelocity(w);
    }
  }
  const size_t n = bodies ? bodies->size() : 0;
  // Start positions are matched to bodies by index, so the list must keep its order until the
  // sweep loop is done.
  before_.resize(n);
  for (size_t i = 0; i < n; ++i)
    if (btRigidBody* b = (*bodies)[i]->body.get()) before_[i] = b->getWorldTransform().getOrigin();
  btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  // A fast body is stopped where its sweep first meets something solid; the
  // contact there is resolved in the next step, with the speed it came in at.
  for (size_t i = 0; i < n; ++i) {
    BodySlot* bs = (*bodies)[i];
    btRigidBody* b = bs->body.get();
    if (!b || !bs->inWorld || bs->rb->isKinematic || !b->isActive()) continue;
    // Already squared, so it is compared with a squared distance. Zero turns the sweep off for
    // this body.
    const btScalar threshold = b->getCcdSquareMotionThreshold();
    if (threshold <= 0) continue;
    const btVector3 from = before_[i];
    const btVector3 to = b->getWorldTransform().getOrigin();
    if ((to - from).length2() <= threshold) continue;
    btSphereShape sphere(b->getCcdSweptSphereRadius());
    struct NotMe : btCollisionWorld::ClosestConvexResultCallback {
      using ClosestConvexResultCallback::ClosestConvexResultCallback;
      const btCollisionObject* me = nullptr;
      btOverlapFilterCallback* filter = nullptr;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Leaves out the body itself, objects without contact response such as triggers, and query
        // objects.
        if (o == me || !o->hasContactResponse() || o->getUserIndex() == OwnerQuery) return false;
        // Without the pair filter, a fast body would stop at things it is meant to pass through.
        return !filter ||
               filter->needBroadphaseCollision(const_cast<btCollisionObject*>(me)->getBroadphaseHandle(), proxy);
      }
    } cb(from, to);
    cb.me = b;
    cb.filter = getPairCache()->getOverlapFilterCallback();
    const btQuaternion rot = b->getWorldTransform().getRotation();
    convexSweepTest(&sphere, btTransform(rot, from), btTransform(rot, to), cb,
                    getDispatchInfo().m_allowedCcdPenetration);
    // A hit right at the start is ignored; otherwise a body already touching something could be
    // held in place.
    if (cb.hasHit() && cb.m_closestHitFraction > 0.0001f) {
      btTransform t = b->getWorldTransform();
      // Moving from x = 0 to 4 with a fraction of 0.25 stops it at x = 1. The rotation of the full
      // step is kept.
      t.setOrigin(from.lerp(to, cb.m_closestHitFraction));
      b->setWorldTransform(t);
      // Bullet keeps this pose separately, and it would still hold the place beyond the obstacle.
      b->setInterpolationWorldTransform(t);
    }
  }
}

}  // namespace engine::physics::detail
