#pragma once
// The physics service: owns the Bullet world, builds bodies and shapes from the
// components, steps in the fixed step, writes poses back and calls the contact
// and trigger hooks.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Queries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/detail/Callbacks.h"
#include "engine/physics/detail/Slots.h"
#include "engine/runtime/Runtime.h"

namespace engine::physics::detail {

// Where an overlap query puts the colliders it finds: a caller's fixed buffer,
// which ends the walk once full, or a list that grows (and so allocates only
// while it has no room). A collider is put in once.
struct OverlapSink {
  explicit OverlapSink(std::span<Collider*> into) : buffer(into.data()), capacity(static_cast<int>(into.size())) {}
  explicit OverlapSink(std::vector<Collider*>& into) : list(&into) {}
  bool full() const { return !list && count >= capacity; }
  void Add(Collider* c) {
    Collider* const* first = list ? list->data() : buffer;
    if (std::find(first, first + count, c) != first + count) return;
    if (list)
      list->push_back(c);
    else
      buffer[count] = c;
    ++count;
  }
  Collider** buffer = nullptr;
  int capacity = 0;
  std::vector<Collider*>* list = nullptr;
  int count = 0;
};

class PhysicsWorld : public Service {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  static PhysicsWorld* Current();

  void OnPhase(Phase p) override;
  void Step(float dt);
  // Brings the Bullet side up to date with components added, removed or changed.
  void Flush();

  // Component side.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);
  void MarkJointDirty(Joint* j);
  void AddWheel(WheelCollider* w);
  void RemoveWheel(WheelCollider* w);
  // The body's pose written at once (a teleport).
  void TeleportBody(BodySlot* bs);
  void RefreshMassProps(BodySlot* bs);
  // Mass properties or the body frame changed: rebuilt now, velocities kept.
  void RebuildBodyNow(BodySlot* bs);
  Rigidbody* BodyOf(const Collider* c) const;
  Rigidbody* BodyOf(const WheelCollider* w) const;
  // A static collider's transform was written: its pose is taken at the next step.
  void Queue(WatchedTransform* w);
  // The simulated pose goes back on a body's transform if it shows a drawn one.
  void RestoreBody(BodySlot* bs);
  // The simulated pose of a body's object after the last step.
  bool SimulatedPose(const BodySlot* bs, Vector3& pos, Quaternion& rot) const;

  // Queries.
  bool RayClosest(const Vector3& from, const Vector3& dir, float length, const QueryFilter& f, RaycastHit& hit);
  int RayAll(const Vector3& from, const Vector3& dir, float length, const QueryFilter& f,
             std::vector<RaycastHit>& hits);
  bool Sweep(const btConvexShape& shape, const Quaternion& rot, const Vector3& from, const Vector3& dir, float length,
             const QueryFilter& f, RaycastHit* closest, std::vector<RaycastHit>* all);
  // The colliders whose shapes touch the convex shape at the pose.
  int Overlap(const btConvexShape& shape, const Vector3& pos, const Quaternion& rot, const QueryFilter& f,
              OverlapSink& out);
  // A ray through the world into the callback.
  void RayTest(const btVector3& from, const btVector3& to, RayCallback& cb);
  btSphereShape& QuerySphere(float r);
  btBoxShape& QueryBox(const Vector3& halfExtents);
  btCapsuleShape& QueryCapsule(float r, float height);

  btDiscreteDynamicsWorld& world() { return *world_; }
  btDbvtBroadphase& broadphase() { return *broadphase_; }
  Vector3 gravity = Vector3(0, -9.81f, 0);
  bool queriesHitTriggers = true;

 private:
  void Attach(ColliderSlot* cs);
  void Detach(ColliderSlot* cs);
  void BuildShape(ColliderSlot* cs);
  // Queued to be built again at the next flush.
  void MarkColliderDirty(ColliderSlot* cs);
  // Drops the places removed colliders left, once they are many.
  void PackColliders();
  void RebuildBody(BodySlot* bs);
  void RemoveBodyFromWorld(BodySlot* bs);
  void MarkBodyDirty(BodySlot* bs);
  void BuildJoint(JointSlot* js);
  void DropJoint(JointSlot* js);
  void SyncIn(float dt);
  // Rebuilds the collider when its fields changed; true when it was taken out for that.
  bool CheckFields(ColliderSlot* cs);
  bool ResizeInPlace(ColliderSlot* cs);
  // A body's solid collider moved against it (its transform or its centre).
  bool RefitDirect(BodySlot* bs, ColliderSlot* cs);
  // After a shape changed in place: the unit inertia from the body's one shape
  // (when given), then the mass properties and the bounds of a body in the world.
  void RefitMass(BodySlot* bs, ColliderSlot* shapeOfBody);
  void RefitChild(BodySlot* bs, ColliderSlot* cs);
  void Watch(ColliderSlot* cs);
  void Unwatch(ColliderSlot* cs);
  void DropWatch(WatchedTransform* w);
  void SyncStaticPose(ColliderSlot* cs);
  void SyncMovedStatics();
  BodySlot* WheelBody(WheelCollider* w);
  void StepWheels(float dt);
  void SyncOut();
  // Bodies that interpolate show a pose between the last two steps during the
  // frame's updates and drawing, and the simulated one again before each step.
  void ShowDrawnPoses();
  // Puts back the simulated pose of every body at or above t.
  void RestoreChain(const Transform* t);
  void RestoreSimulatedPoses();
  bool StepDue() const;
  void GatherContacts();
  void Dispatch();
  ColliderSlot* SlotOf(const Collider* c) const { return c->slot_; }
  BodySlot* FindBodyFor(const Component* c) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<DynamicsWorld> world_;
  PairFilter pairFilter_;

  std::vector<std::unique_ptr<ColliderSlot>> colliders_;  // in the order they came; empty where one went
  size_t holes_ = 0;
  std::vector<size_t> dirtyColliders_;  // places in colliders_ marked for building
  std::vector<size_t> flushing_;
  std::vector<std::unique_ptr<BodySlot>> bodies_;
  std::vector<BodySlot*> bodyList_;
  std::vector<std::unique_ptr<JointSlot>> joints_;
  std::vector<WheelCollider*> wheels_;
  bool dirty_ = false;
  std::vector<float> keyScratch_;
  // Static colliders cost nothing per step: their transforms report writes, and
  // their fields are looked at a few at a time.
  // A list, not a map: rehashing a map of 20,000 records would stall the step that grows it.
  std::vector<std::unique_ptr<WatchedTransform>> watched_;
  std::vector<WatchedTransform*> moved_;
  size_t pollCursor_ = 0;
  // Raised whenever a body comes or goes, so wheels look for theirs again.
  std::uint64_t bodyEpoch_ = 1;
  double frameTime_ = 0;
  bool anyShowing_ = false;

  // Query scratch: the shapes of sweeps and overlaps.
  std::optional<btSphereShape> qSphere_;
  std::optional<btBoxShape> qBox_;
  std::optional<btCapsuleShape> qCapsule_;
  std::vector<RaycastHit> hitScratch_;
  btAlignedObjectArray<const btDbvtNode*> overlapStack_;  // the broadphase walk of overlaps, kept between queries

  // Contacts of this step and the last, keyed by the collider pair.
  struct PairContact {
    std::uint64_t key = 0;
    Ref<Collider> a, b;
    bool trigger = false;
    int pointCount = 0;
    ContactPoint points[4];
    Vector3 impulseOnA{0, 0, 0};
    Vector3 relVelA{0, 0, 0};  // b's velocity minus a's, before the solver
  };
  std::vector<PairContact> current_, previous_;
  // Each list's pairs by key, so that only keys are sorted.
  struct Keyed {
    std::uint64_t key;
    std::uint32_t index;
  };
  std::vector<Keyed> order_, prevOrder_;
  PairContact& NewContact(Collider* a, Collider* b);
  struct Event {
    enum Kind { Enter, Stay, Exit } kind;
    bool trigger;
    const PairContact* pair;  // in current_ or previous_
  };

  std::vector<Event> events_;
  size_t eventCount_ = 0;
  Collision collisionA_, collisionB_;
};

}  // namespace engine::physics::detail
