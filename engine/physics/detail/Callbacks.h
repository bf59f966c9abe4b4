#pragma once
// Bullet's callback classes, kept inside the facility: query filters, the pair
// filter of the collision matrix, and the dynamics world with per-body locks.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/math/Types.h"
#include "engine/physics/Queries.h"
#include "engine/physics/detail/Slots.h"

namespace engine::physics::detail {

// The collider behind a collision object and a compound child index.
Collider* ResolveCollider(const btCollisionObject* o, int childIndex);
// Whether a query with this mask and trigger choice sees the collider.
bool QueryAccepts(const Collider* c, std::uint32_t mask, QueryTriggerInteraction q);
// Whether a point lies inside the collider's shape (primitives only).
bool StartsInside(const Collider* c, const Vector3& p);
struct QueryFilter;
// Whether a query with the filter looks at the broadphase entry at all.
bool PassesProxy(const btBroadphaseProxy* proxy, const QueryFilter& f);

struct QueryFilter {
  std::uint32_t mask = AllLayers;
  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
  const btCollisionObject* ignore = nullptr;  // the querying body itself
};

// Ray hits: the closest one, or all of them into a caller's buffer.
class RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& f, std::vector<RaycastHit>* all)
      : from_(from), to_(to), filter_(f), all_(all) {
    // Meshes are hit from both sides: ground meshes from different tools disagree on winding.
    m_flags &= ~btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;
  // Answers for a collision object of primitives only, whose exact tests are
  // the answer anyway: Bullet's convex cast of them would only be thrown away.
  // False when Bullet has to test the object (a mesh).
  bool AnswerExactly(const btCollisionObject* o);
  RaycastHit closest;

 private:
  // A hit Bullet found, or one to test here (a primitive): kept when it is nearer.
  void Offer(Collider* c, const btCollisionObject* o, float fraction, const Vector3& normal);

  btVector3 from_, to_;
  QueryFilter filter_;
  std::vector<RaycastHit>* all_;
};

// Swept convex shapes: the closest hit, or all of them.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
 public:
  SweepCallback(const Vector3& from, const Vector3& dir, float length, const QueryFilter& f,
                std::vector<RaycastHit>* all)
      : from_(from), dir_(dir), length_(length), filter_(f), all_(all) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override;
  RaycastHit closest;
  bool hasHit = false;

 private:
  Vector3 from_, dir_;
  float length_;
  QueryFilter filter_;
  std::vector<RaycastHit>* all_;
};

// Pairs come and go by the collision matrix of the layers of the two objects.
class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// The dynamics world, with the rotation locks about a body's own axes and the
// angular speed limit applied after the solver and before the poses move, and
// continuous collision for compound bodies (Bullet sweeps convex bodies only).
// Bullet walks every collision object several times a step; here those walks
// cover only what can move (bodies and triggers), so a static collider costs
// nothing per step. A static collider's bounds are brought up to date when it
// is moved, by whoever moves it.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config);
  std::vector<BodySlot*>* bodies = nullptr;

  void addCollisionObject(btCollisionObject* o, int group = btBroadphaseProxy::StaticFilter,
                          int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) override;
  void removeCollisionObject(btCollisionObject* o) override;
  void removeRigidBody(btRigidBody* b) override;
  void updateAabbs() override;
  const std::vector<btCollisionObject*>& movers() const { return movers_; }

 protected:
  void integrateTransforms(btScalar timeStep) override;
  void saveKinematicState(btScalar timeStep) override;

 private:
  void DropMover(btCollisionObject* o);
  std::vector<btVector3> before_;
  std::vector<btCollisionObject*> movers_;
};

}  // namespace engine::physics::detail
