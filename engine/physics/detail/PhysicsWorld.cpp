#include "engine/physics/detail/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/object/Layers.h"
#include "engine/physics/detail/Convert.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/physics/detail/ResizableBox.h"
#include "engine/physics/detail/ResizableCapsule.h"
#include "engine/physics/detail/StaticTree.h"
#include "engine/physics/detail/TreeStats.h"
#include "engine/time/Time.h"

extern ContactAddedCallback gContactAddedCallback;

namespace engine::physics::detail {
namespace {
PhysicsWorld* current = nullptr;

// Contacts this close count as touching; Bullet keeps points a little apart
// until they break, and those must not read as a touch.
constexpr float TouchDistance = 0.01f;

bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
  const Collider* a = ResolveCollider(w0->getCollisionObject(), index0);
  const Collider* b = ResolveCollider(w1->getCollisionObject(), index1);
  if (!a || !b) return true;
  const auto& ma = a->material;
  const auto& mb = b->material;
  cp.m_combinedFriction =
      PhysicMaterial::Combine(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine);
  cp.m_combinedRestitution = PhysicMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
  return true;
}

btTransform PoseOf(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// The world pose of a collider's shape: its object's pose moved to its centre.
void ColliderWorldPose(const Collider* c, Vector3& pos, Quaternion& rot) {
  const Transform* t = c->transform();
  pos = t->TransformPoint(c->center);
  rot = t->rotation();
}

bool SameKey(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The receiver cache of a collider's own object, or of its body's object; looked
// up again after every hook, since a hook may take the collider out.
ReceiverCache* CacheOf(const Ref<Collider>& via, bool bodySide) {
  Collider* c = via.Get();
  ColliderSlot* cs = c ? c->simulationSlot() : nullptr;
  if (!cs) return nullptr;
  if (!bodySide) return &cs->receivers;
  return cs->body ? &cs->body->receivers : nullptr;
}

template <class F>
void SendTo(SceneObject* o, const Ref<Collider>& via, bool bodySide, const char* hook, F&& f) {
  if (!o || !o->activeInHierarchy()) return;
  // Disabled behaviours are told too, so that one can switch itself on in answer.
  for (size_t i = 0; i < o->components().size(); ++i) {
    ReceiverCache* cache = CacheOf(via, bodySide);
    // The cache belongs to this object only while the collider still leads here.
    if (cache && (bodySide ? via.Get()->simulationSlot()->body->rb->gameObject() : via.Get()->gameObject()) != o)
      cache = nullptr;
    auto* b = cache ? cache->At(o, i) : dynamic_cast<Behaviour*>(o->components()[i].get());
    if (!b || !b->Alive()) continue;
    World::Guard(b, hook, [&] { f(b); });
    if (!o->activeInHierarchy()) return;
  }
}

// How far apart two steps' poses must be for the drawn pose to differ.
bool SamePose(const Vector3& a, const Quaternion& qa, const Vector3& b, const Quaternion& qb) {
  return a == b && qa == qb;
}

// Steps due when this much frame time is not yet stepped; the same tolerance as the clock's.
constexpr double StepTolerance = 1e-9;

// Static colliders whose fields are looked at per step: in a small world all of
// them, in a city a slice that comes round every few seconds.
constexpr size_t StaticFieldChecksPerStep = 128;

// What a body without a compound must keep to: discrete collision (so that only
// the world's own sweep moves it, not Bullet's convex one as well) and no
// rotation locks (a locked slab held upright on the compound leans over on the
// bare shape, the contacts Bullet makes for the two differ).
bool CanStayDirect(const BodySlot* bs) {
  return bs->rb->collisionDetectionMode == CollisionDetectionMode::Discrete &&
         (bs->rb->constraints & RigidbodyConstraints::FreezeRotation) == 0;
}

// Whether a body's one collider can be its shape without a compound around it:
// a convex primitive sitting exactly at the body's frame. Capsules keep the
// compound, since the locomotion controller resizes and re-centres them every
// step in place.
bool CanCarryDirectly(const BodySlot* bs, const btTransform& invFrame) {
  if (bs->children.size() != 1 || !CanStayDirect(bs)) return false;
  const ColliderSlot* cs = bs->children[0];
  if (!cs->shapeConvex || cs->collider->shapeKind() == ColliderShape::Capsule) return false;
  const btTransform rel = invFrame * PoseOf(cs->localPos, cs->localRot);
  const btQuaternion q = rel.getRotation();
  return rel.getOrigin().length2() < 1e-12f && std::abs(q.getW()) > 1 - 1e-7f;
}

// Whether two convex shapes touch or overlap (margins included), as Bullet's
// contact test has it: their distance is not above `within`.
bool ConvexTouch(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                 btScalar within = 0) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver depth;
  btGjkPairDetector gjk(&a, &b, &simplex, &depth);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  return out.m_hasResult && out.m_distance <= within;
}

// A convex shape against the triangles of a concave one, in the concave shape's space.
struct TriangleTouch : btTriangleCallback {
  const btConvexShape* query = nullptr;
  btTransform queryPose;
  btScalar margin = 0;
  btScalar within = 0;
  bool touching = false;
  void processTriangle(btVector3* tri, int, int) override {
    if (touching) return;
    btTriangleShape t(tri[0], tri[1], tri[2]);
    t.setMargin(margin);
    touching = ConvexTouch(*query, queryPose, t, btTransform::getIdentity(), within);
  }
};

bool ShapeTouch(const btConvexShape& query, const btTransform& queryPose, const btCollisionShape* shape,
                const btTransform& pose, btScalar within = 0) {
  if (shape->isConvex()) return ConvexTouch(query, queryPose, *static_cast<const btConvexShape*>(shape), pose, within);
  if (!shape->isConcave()) return false;
  TriangleTouch cb;
  cb.query = &query;
  cb.queryPose = pose.inverse() * queryPose;
  cb.margin = shape->getMargin();
  cb.within = within;
  btVector3 lo, hi;
  query.getAabb(cb.queryPose, lo, hi);
  lo -= btVector3(within, within, within);
  hi += btVector3(within, within, within);
  static_cast<const btConcaveShape*>(shape)->processAllTriangles(&cb, lo, hi);
  return cb.touching;
}

}  // namespace

PhysicsWorld* PhysicsWorld::Current() { return current; }

Behaviour* ReceiverCache::At(SceneObject* o, size_t i) {
  Component* c = o->components()[i].get();
  if (i >= entries.size()) entries.resize(i + 1, {~std::uint64_t{0}, nullptr});
  auto& e = entries[i];
  // Creation numbers are never reused, so a match is the very same component.
  if (e.first != c->creationSeq()) e = {c->creationSeq(), dynamic_cast<Behaviour*>(c)};
  return e.second;
}

PhysicsWorld::PhysicsWorld() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->bodies = &bodyList_;
  world_->setGravity(ToBt(gravity));
  world_->getPairCache()->setOverlapFilterCallback(&pairFilter_);
  // Same inputs, same results: no randomised solver order.
  world_->getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  gContactAddedCallback = &CombineMaterials;
  current = this;

  const auto text = app::Resources::LoadText("physics/layers.json");
  ApplyLayerFile(text ? &*text : nullptr, "physics/layers.json");
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& j : joints_) DropJoint(j.get());
  for (auto& j : joints_) j->joint->slot_ = nullptr;
  watched_.clear();  // each record leaves its transform as it goes
  for (auto& c : colliders_) {
    if (!c) continue;
    if (c->object) world_->removeCollisionObject(c->object.get());
    c->collider->slot_ = nullptr;
  }
  for (auto& b : bodies_) {
    RemoveBodyFromWorld(b.get());
    b->rb->slot_ = nullptr;
  }
  for (auto* w : wheels_) w->registered_ = false;
  joints_.clear();
  colliders_.clear();
  bodies_.clear();
  if (gContactAddedCallback == &CombineMaterials) gContactAddedCallback = nullptr;
  if (current == this) current = nullptr;
}

void PhysicsWorld::OnPhase(Phase p) {
  switch (p) {
    case Phase::Input:
      // The frame's clock has moved on: either steps follow, which want the
      // simulated poses, or none does and the drawn poses move on with the clock.
      frameTime_ = Time::time();
      if (StepDue())
        RestoreSimulatedPoses();
      else
        ShowDrawnPoses();
      break;
    case Phase::FixedStep:
      Step(Time::fixedDeltaTime());
      break;
    case Phase::AfterFixedStep:
      // After the frame's last step (and the routines that wait for it).
      if (!StepDue()) ShowDrawnPoses();
      break;
    default:
      break;
  }
}

bool PhysicsWorld::StepDue() const {
  return frameTime_ - Time::fixedTime() + StepTolerance >= static_cast<double>(Time::fixedDeltaTime());
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::AddCollider(Collider* c) {
  if (c->slot_) return;
  auto cs = std::make_unique<ColliderSlot>();
  cs->collider = c;
  c->slot_ = cs.get();
  cs->listIndex = colliders_.size();
  colliders_.push_back(std::move(cs));
  MarkColliderDirty(colliders_.back().get());
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  ColliderSlot* cs = c->slot_;
  if (!cs) return;
  Detach(cs);
  c->slot_ = nullptr;
  // Its place stays empty until the list is packed, so removing a sector's
  // thousands of colliders costs nothing per collider and the order stays.
  colliders_[cs->listIndex].reset();
  ++holes_;
}

void PhysicsWorld::MarkColliderDirty(ColliderSlot* cs) {
  cs->dirty = true;
  dirtyColliders_.push_back(cs->listIndex);
  dirty_ = true;
}

void PhysicsWorld::PackColliders() {
  if (holes_ < std::max<size_t>(64, colliders_.size() / 2)) return;
  std::erase_if(colliders_, [](const auto& p) { return !p; });
  dirtyColliders_.clear();
  for (size_t i = 0; i < colliders_.size(); ++i) {
    colliders_[i]->listIndex = i;
    if (colliders_[i]->dirty) dirtyColliders_.push_back(i);
  }
  holes_ = 0;
  pollCursor_ = 0;
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
  if (rb->slot_) return;
  auto bs = std::make_unique<BodySlot>();
  bs->rb = rb;
  rb->slot_ = bs.get();
  bodyList_.push_back(bs.get());
  bodies_.push_back(std::move(bs));
  ++bodyEpoch_;
  // Colliders below now belong to this body (or to a nearer one).
  std::vector<Collider*> below;
  rb->gameObject()->GetComponentsInChildren<Collider>(below, true);
  for (Collider* c : below)
    if (ColliderSlot* cs = c->slot_) {
      Detach(cs);
      MarkColliderDirty(cs);
    }
  dirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
  BodySlot* bs = rb->slot_;
  if (!bs) return;
  RemoveBodyFromWorld(bs);
  for (auto& j : joints_)
    if (j->a == bs->body.get() || j->b == bs->body.get()) DropJoint(j.get());
  std::vector<ColliderSlot*> mine = bs->children;
  mine.insert(mine.end(), bs->triggers.begin(), bs->triggers.end());
  for (ColliderSlot* cs : mine) {
    Detach(cs);
    MarkColliderDirty(cs);
  }
  rb->slot_ = nullptr;
  ++bodyEpoch_;
  std::erase(bodyList_, bs);
  std::erase_if(bodies_, [bs](auto& p) { return p.get() == bs; });
  dirty_ = true;
}

void PhysicsWorld::AddJoint(Joint* j) {
  if (j->slot_) return;
  auto js = std::make_unique<JointSlot>();
  js->joint = j;
  j->slot_ = js.get();
  joints_.push_back(std::move(js));
  dirty_ = true;
}

void PhysicsWorld::RemoveJoint(Joint* j) {
  JointSlot* js = j->slot_;
  if (!js) return;
  DropJoint(js);
  j->slot_ = nullptr;
  std::erase_if(joints_, [js](auto& p) { return p.get() == js; });
}

void PhysicsWorld::MarkJointDirty(Joint* j) {
  if (!j->slot_) return;
  j->slot_->dirty = true;
  dirty_ = true;
}

void PhysicsWorld::AddWheel(WheelCollider* w) {
  if (w->registered_) return;
  w->registered_ = true;
  w->bodyEpoch_ = 0;
  wheels_.push_back(w);
}

void PhysicsWorld::RemoveWheel(WheelCollider* w) {
  if (!w->registered_) return;
  w->registered_ = false;
  w->grounded_ = false;
  std::erase(wheels_, w);
}

BodySlot* PhysicsWorld::FindBodyFor(const Component* c) const {
  for (const Transform* t = c->transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->slot_) return rb->slot_;
  return nullptr;
}

Rigidbody* PhysicsWorld::BodyOf(const Collider* c) const {
  if (c->slot_ && c->slot_->body) return c->slot_->body->rb;
  // A built collider knows it has no body: bodies coming or going above it rebuild it.
  if (c->slot_ && !c->slot_->dirty && c->slot_->shape) return nullptr;
  BodySlot* bs = FindBodyFor(c);
  return bs ? bs->rb : nullptr;
}

Rigidbody* PhysicsWorld::BodyOf(const WheelCollider* w) const {
  if (w->registered_ && w->bodyEpoch_ == bodyEpoch_) return w->body_ ? w->body_->rb : nullptr;
  BodySlot* bs = FindBodyFor(w);
  return bs ? bs->rb : nullptr;
}

BodySlot* PhysicsWorld::WheelBody(WheelCollider* w) {
  if (w->bodyEpoch_ != bodyEpoch_) {
    w->body_ = FindBodyFor(w);
    w->bodyEpoch_ = bodyEpoch_;
  }
  return w->body_;
}

void WatchedTransform::OnTransformChanged(Transform&) { world->Queue(this); }

void PhysicsWorld::Queue(WatchedTransform* w) {
  if (w->queued) return;
  w->queued = true;
  moved_.push_back(w);
}

void PhysicsWorld::Watch(ColliderSlot* cs) {
  Transform* t = cs->collider->transform();
  // The colliders of one object share the record of its transform.
  WatchedTransform* rec = nullptr;
  for (const auto& comp : t->gameObject()->components())
    if (auto* other = dynamic_cast<Collider*>(comp.get()); other && other != cs->collider && other->slot_ &&
                                                          other->slot_->watch && other->slot_->watch->transform == t) {
      rec = other->slot_->watch;
      break;
    }
  if (!rec) {
    auto owned = std::make_unique<WatchedTransform>();
    rec = owned.get();
    rec->world = this;
    rec->transform = t;
    rec->index = watched_.size();
    watched_.push_back(std::move(owned));
  }
  rec->colliders.push_back(cs);
  cs->watch = rec;
  t->AddWatch(*rec);
}

void PhysicsWorld::DropWatch(WatchedTransform* w) {
  const size_t i = w->index;
  watched_[i].swap(watched_.back());
  watched_[i]->index = i;
  watched_.pop_back();
}

void PhysicsWorld::Unwatch(ColliderSlot* cs) {
  WatchedTransform* w = cs->watch;
  if (!w) return;
  cs->watch = nullptr;
  std::erase(w->colliders, cs);
  if (!w->colliders.empty()) return;
  if (Transform* t = w->watched()) t->RemoveWatch(*w);
  // A queued record is dropped when the queue is worked off.
  if (!w->queued) DropWatch(w);
}

void PhysicsWorld::SyncStaticPose(ColliderSlot* cs) {
  if (!cs->object || cs->body) return;
  Vector3 p;
  Quaternion q;
  ColliderWorldPose(cs->collider, p, q);
  cs->object->setWorldTransform(PoseOf(p, q));
  world_->updateSingleAabb(cs->object.get());
  // Bullet took it among the moving ones to look for its new pairs; it goes back now.
  if (!cs->builtTrigger) SettleInFixedTree(*broadphase_, cs->object->getBroadphaseHandle());
  cs->stamp = cs->collider->transform()->ChangeStamp();
}

// ---------------------------------------------------------------- building

void PhysicsWorld::BuildShape(ColliderSlot* cs) {
  Collider* c = cs->collider;
  cs->key.clear();
  c->ShapeKey(cs->key);
  const Vector3 s = glm::abs(c->transform()->lossyScale());
  cs->key.push_back(s.x);
  cs->key.push_back(s.y);
  cs->key.push_back(s.z);
  cs->shape.reset();
  cs->meshData.reset();
  cs->shapeConvex = true;
  cs->builtCenter = c->center;
  if (auto* box = dynamic_cast<BoxCollider*>(c)) {
    const Vector3 h = glm::max(glm::abs(box->size) * s * 0.5f, Vector3(1e-3f));
    cs->shape = std::make_unique<ResizableBox>(ToBt(h));
    cs->volume = 8 * h.x * h.y * h.z;
  } else if (auto* sph = dynamic_cast<SphereCollider*>(c)) {
    const float r = std::max(std::abs(sph->radius) * std::max({s.x, s.y, s.z}), 1e-3f);
    cs->shape = std::make_unique<btSphereShape>(r);
    cs->volume = 4.0f / 3.0f * math::Pi * r * r * r;
  } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
    const int d = std::clamp(cap->direction, 0, 2);
    const float across = d == 0 ? std::max(s.y, s.z) : d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    const float r = std::max(std::abs(cap->radius) * across, 1e-3f);
    const float h = std::max(std::abs(cap->height) * s[d], 2 * r);
    const float cyl = h - 2 * r;
    cs->shape = std::make_unique<ResizableCapsule>(d, r, cyl);
    cs->volume = math::Pi * r * r * (cyl + 4.0f / 3.0f * r);
  } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
    const size_t tris = mesh->triangles.size() / 3;
    if (mesh->vertices.empty() || tris == 0) {
      log::Warning("{}: the mesh collider has no triangles and takes no part in physics", c->name());
      return;
    }
    for (int idx : mesh->triangles)
      if (idx < 0 || static_cast<size_t>(idx) >= mesh->vertices.size()) {
        log::Error("{}: the mesh collider's triangle list names vertex {}, but the mesh has {}", c->name(), idx,
                   mesh->vertices.size());
        return;
      }
    Vector3 lo(1e30f), hi(-1e30f);
    for (auto& v : mesh->vertices) {
      lo = glm::min(lo, v * s);
      hi = glm::max(hi, v * s);
    }
    const Vector3 ext = glm::max(hi - lo, Vector3(1e-3f));
    cs->volume = ext.x * ext.y * ext.z;
    // A body that moves needs a convex shape; a concave one only suits static and kinematic use.
    Rigidbody* rb = BodyOf(c);
    const bool convex = mesh->convex || (rb && !rb->isKinematic);
    if (convex) {
      auto hull = std::make_unique<btConvexHullShape>();
      for (auto& v : mesh->vertices) hull->addPoint(ToBt(v * s), false);
      hull->recalcLocalAabb();
      hull->setMargin(0.01f);
      cs->shape = std::move(hull);
    } else {
      cs->meshVertices.resize(mesh->vertices.size() * 3);
      for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        const Vector3 v = mesh->vertices[i] * s;
        cs->meshVertices[i * 3] = v.x;
        cs->meshVertices[i * 3 + 1] = v.y;
        cs->meshVertices[i * 3 + 2] = v.z;
      }
      cs->meshIndices.assign(mesh->triangles.begin(), mesh->triangles.begin() + static_cast<long>(tris * 3));
      cs->meshData = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(tris), cs->meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
          static_cast<int>(mesh->vertices.size()), cs->meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
      cs->shape = std::make_unique<btBvhTriangleMeshShape>(cs->meshData.get(), true);
      cs->shapeConvex = false;
    }
  }
}

void PhysicsWorld::Attach(ColliderSlot* cs) {
  cs->dirty = false;
  Collider* c = cs->collider;
  BuildShape(cs);
  if (!cs->shape) return;
  cs->builtTrigger = c->isTrigger;
  cs->stamp = c->transform()->ChangeStamp();
  BodySlot* bs = FindBodyFor(c);
  if (bs && !c->isTrigger) {
    cs->body = bs;
    bs->children.push_back(cs);
    MarkBodyDirty(bs);
    return;
  }
  cs->body = bs;
  if (bs) bs->triggers.push_back(cs);
  cs->object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = cs->object.get();
  o->setCollisionShape(cs->shape.get());
  Vector3 p;
  Quaternion q;
  ColliderWorldPose(c, p, q);
  o->setWorldTransform(PoseOf(p, q));
  o->setUserPointer(cs);
  o->setUserIndex(OwnerCollider);
  if (c->isTrigger) {
    o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // A trigger keeps testing against sleeping bodies and static colliders.
    o->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }
  o->setFriction(c->material.dynamicFriction);
  o->setRestitution(c->material.bounciness);
  world_->addCollisionObject(o);
  if (c->isTrigger)
    o->forceActivationState(DISABLE_DEACTIVATION);
  else
    SettleInFixedTree(*broadphase_, o->getBroadphaseHandle());
  if (!bs) Watch(cs);
}

void PhysicsWorld::Detach(ColliderSlot* cs) {
  Unwatch(cs);
  if (cs->object) {
    world_->removeCollisionObject(cs->object.get());
    cs->object.reset();
  }
  if (BodySlot* bs = cs->body) {
    if (std::find(bs->children.begin(), bs->children.end(), cs) != bs->children.end()) {
      // The compound still points at this shape: take the body out before it goes.
      MarkBodyDirty(bs);
      std::erase(bs->children, cs);
    }
    std::erase(bs->triggers, cs);
    cs->body = nullptr;
  }
  cs->childIndex = -1;
}

void PhysicsWorld::MarkBodyDirty(BodySlot* bs) {
  RemoveBodyFromWorld(bs);
  bs->dirty = true;
  dirty_ = true;
}

void PhysicsWorld::RemoveBodyFromWorld(BodySlot* bs) {
  if (!bs->inWorld) return;
  for (auto& j : joints_)
    if (j->a == bs->body.get() || j->b == bs->body.get()) DropJoint(j.get());
  world_->removeRigidBody(bs->body.get());
  bs->inWorld = false;
}

void PhysicsWorld::RebuildBody(BodySlot* bs) {
  bs->dirty = false;
  Rigidbody* rb = bs->rb;
  Transform* t = rb->transform();
  RemoveBodyFromWorld(bs);
  const Vector3 objPos = t->position();
  const Quaternion objRot = t->rotation();
  const Quaternion invRot = glm::inverse(objRot);
  float totalVolume = 0;
  for (ColliderSlot* cs : bs->children) {
    Vector3 p;
    Quaternion q;
    ColliderWorldPose(cs->collider, p, q);
    cs->localPos = invRot * (p - objPos);
    cs->localRot = invRot * q;
    cs->stamp = cs->collider->transform()->ChangeStamp();
    totalVolume += cs->volume;
  }
  Vector3 com(0), unitInertia(0.1f);
  Quaternion principal(1, 0, 0, 0);
  if (!bs->children.empty()) {
    btCompoundShape tmp(false, static_cast<int>(bs->children.size()));
    std::vector<btScalar> masses;
    for (ColliderSlot* cs : bs->children) {
      tmp.addChildShape(PoseOf(cs->localPos, cs->localRot), cs->shape.get());
      masses.push_back(totalVolume > 0 ? cs->volume / totalVolume : 1.0f / static_cast<float>(bs->children.size()));
    }
    btTransform pt;
    btVector3 inertia;
    tmp.calculatePrincipalAxisTransform(masses.data(), pt, inertia);
    com = FromBt(pt.getOrigin());
    principal = glm::normalize(FromBt(pt.getRotation()));
    unitInertia = glm::max(FromBt(inertia), Vector3(1e-5f));
    // Nothing to remove from tmp: it never owned the shapes.
  }
  if (rb->customCenterOfMass_) com = rb->centerOfMass_;
  if (rb->customInertiaRotation_) principal = rb->inertiaRotation_;
  bs->comLocal = com;
  bs->principalRot = principal;
  bs->unitInertia = unitInertia;

  const btTransform P = PoseOf(com, principal);
  const btTransform invP = P.inverse();
  bs->direct = false;
  if (bs->children.empty()) {
    if (!bs->empty) bs->empty = std::make_unique<btEmptyShape>();
    bs->compound.reset();
  } else if (CanCarryDirectly(bs, invP)) {
    // A lone primitive at the body's frame is the body's shape itself: a
    // compound of one child would cost a compound algorithm per contact and
    // a compound walk per ray for nothing.
    bs->compound.reset();
    bs->direct = true;
    bs->children[0]->childIndex = 0;
  } else {
    bs->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bs->children.size()));
    for (size_t i = 0; i < bs->children.size(); ++i) {
      ColliderSlot* cs = bs->children[i];
      bs->compound->addChildShape(invP * PoseOf(cs->localPos, cs->localRot), cs->shape.get());
      cs->childIndex = static_cast<int>(i);
    }
  }
  btCollisionShape* shape = bs->direct     ? bs->children[0]->shape.get()
                            : bs->compound ? static_cast<btCollisionShape*>(bs->compound.get())
                                           : bs->empty.get();
  const btTransform world = PoseOf(objPos, objRot) * P;
  if (!bs->body) {
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, btVector3(1, 1, 1));
    bs->body = std::make_unique<btRigidBody>(info);
    bs->body->setUserPointer(bs);
    bs->body->setUserIndex(OwnerBody);
    bs->body->setWorldTransform(world);
    bs->body->setInterpolationWorldTransform(world);
    bs->body->setLinearVelocity(ToBt(rb->pendingVelocity_));
    bs->body->setAngularVelocity(ToBt(rb->pendingAngularVelocity_));
  } else {
    bs->body->setCollisionShape(shape);
    bs->body->setWorldTransform(world);
    bs->body->setInterpolationWorldTransform(world);
  }
  bs->body->setDamping(0, 0);
  bs->body->setSleepingThresholds(0.2f, 0.25f);
  bs->stamp = t->ChangeStamp();
  bs->poseKnown = false;
  bs->builtKinematic = rb->isKinematic;
  world_->addRigidBody(bs->body.get());
  bs->inWorld = true;
  bs->builtMass = -1;
  RefreshMassProps(bs);
  for (auto& j : joints_)
    if (!j->constraint) j->dirty = true;
}

void PhysicsWorld::RefreshMassProps(BodySlot* bs) {
  Rigidbody* rb = bs->rb;
  btRigidBody* b = bs->body.get();
  if (!b) return;
  if (rb->isKinematic != bs->builtKinematic || (bs->direct && !CanStayDirect(bs))) {
    MarkBodyDirty(bs);
    return;
  }
  const bool kin = rb->isKinematic;
  const float m = kin ? 0.0f : std::max(rb->mass, 1e-4f);
  Vector3 inertia = rb->customInertia_ ? rb->inertia_ : bs->unitInertia * m;
  int flags = b->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (kin)
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  else
    flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
  b->setCollisionFlags(flags);
  b->setMassProps(m, kin ? btVector3(0, 0, 0) : ToBt(inertia));
  const int k = rb->constraints;
  if (!kin) {
    // Locks about the body's own axes: exact when those are the principal axes;
    // the world also strips the locked spin every step for the general case.
    const bool aligned = std::abs(std::abs(bs->principalRot.w) - 1.0f) < 1e-4f;
    btVector3 inv = b->getInvInertiaDiagLocal();
    if ((k & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation)
      inv.setZero();
    else if (aligned) {
      if (k & RigidbodyConstraints::FreezeRotationX) inv.setX(0);
      if (k & RigidbodyConstraints::FreezeRotationY) inv.setY(0);
      if (k & RigidbodyConstraints::FreezeRotationZ) inv.setZ(0);
    }
    b->setInvInertiaDiagLocal(inv);
  }
  b->setLinearFactor(btVector3(k & RigidbodyConstraints::FreezePositionX ? 0.f : 1.f,
                               k & RigidbodyConstraints::FreezePositionY ? 0.f : 1.f,
                               k & RigidbodyConstraints::FreezePositionZ ? 0.f : 1.f));
  b->setAngularFactor((k & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation ? 0.0f : 1.0f);
  b->updateInertiaTensor();
  if (rb->useGravity) {
    b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(ToBt(gravity));
  } else {
    b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(btVector3(0, 0, 0));
  }
  const int ccd = static_cast<int>(rb->collisionDetectionMode);
  if (rb->collisionDetectionMode != CollisionDetectionMode::Discrete) {
    btVector3 lo, hi;
    b->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 ext = (hi - lo) * 0.5f;
    const float r = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
    b->setCcdMotionThreshold(r * 0.5f);
    b->setCcdSweptSphereRadius(r * 0.8f);
  } else {
    b->setCcdMotionThreshold(0);
    b->setCcdSweptSphereRadius(0);
  }
  if (kin)
    b->forceActivationState(DISABLE_DEACTIVATION);
  else if (b->getActivationState() == DISABLE_DEACTIVATION || bs->builtMass < 0)
    b->forceActivationState(ACTIVE_TAG);
  bs->builtMass = rb->mass;
  bs->builtConstraints = k;
  bs->builtGravity = rb->useGravity;
  bs->builtCcd = ccd;
}

void PhysicsWorld::RebuildBodyNow(BodySlot* bs) {
  Flush();
  MarkBodyDirty(bs);
  Flush();
}

void PhysicsWorld::TeleportBody(BodySlot* bs) {
  btRigidBody* b = bs->body.get();
  if (!b) return;
  const Transform* t = bs->rb->transform();
  const btTransform world = PoseOf(t->position(), t->rotation()) * PoseOf(bs->comLocal, bs->principalRot);
  b->setWorldTransform(world);
  // A kinematic body keeps its last pose for interpolation, so the solver sees
  // the move as a velocity and pushes what is in the way.
  if (!bs->rb->isKinematic) {
    b->setInterpolationWorldTransform(world);
    b->activate(true);
  }
  if (bs->inWorld) world_->updateSingleAabb(b);
  bs->stamp = t->ChangeStamp();
  for (ColliderSlot* cs : bs->children) cs->stamp = cs->collider->transform()->ChangeStamp();
  // A teleport is not drawn as a slide from where the body was: the drawn pose
  // starts again from the written one.
  bs->prevPos = bs->simPos = t->position();
  bs->prevRot = bs->simRot = t->rotation();
  bs->poseKnown = true;
  bs->showing = false;
}

void PhysicsWorld::DropJoint(JointSlot* js) {
  if (js->constraint) {
    world_->removeConstraint(js->constraint.get());
    js->constraint.reset();
  }
  js->a = js->b = nullptr;
  js->dirty = true;
  dirty_ = true;
}

namespace {
// A rotation whose x axis is `x` and whose y axis is as near `y` as it can be.
Quaternion Basis(Vector3 x, Vector3 y) {
  x = glm::length(x) > 1e-6f ? glm::normalize(x) : Vector3(1, 0, 0);
  y = y - x * glm::dot(x, y);
  if (glm::length(y) < 1e-6f) {
    y = std::abs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    y = y - x * glm::dot(x, y);
  }
  y = glm::normalize(y);
  const Vector3 z = glm::cross(x, y);
  return glm::quat_cast(glm::mat3(x, y, z));
}
}  // namespace

void PhysicsWorld::BuildJoint(JointSlot* js) {
  Joint* j = js->joint;
  Rigidbody* ra = j->GetComponent<Rigidbody>();
  if (!ra || !ra->slot_ || !ra->slot_->inWorld) return;
  Rigidbody* rb2 = j->connectedBody.Get();
  if (rb2 && (!rb2->slot_ || !rb2->slot_->inWorld)) return;
  js->dirty = false;
  BodySlot* A = ra->slot_;
  // Frame in A's object space. Bullet's hinge turns about the frame's z axis,
  // the cone-twist joint twists about its x axis.
  Quaternion rotA;
  if (auto* ch = dynamic_cast<CharacterJoint*>(j))
    rotA = Basis(j->axis, ch->swingAxis);
  else
    rotA = Quaternion(1, 0, 0, 0);
  if (dynamic_cast<HingeJoint*>(j)) {
    const Vector3 ax = glm::length(j->axis) > 1e-6f ? glm::normalize(j->axis) : Vector3(1, 0, 0);
    Vector3 helper = std::abs(ax.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    Vector3 x = glm::normalize(glm::cross(helper, ax));
    Vector3 y = glm::cross(ax, x);
    rotA = glm::quat_cast(glm::mat3(x, y, ax));
  }
  const Transform* ta = ra->transform();
  const btTransform objFrameA = PoseOf(j->anchor, rotA);
  const btTransform frameA = PoseOf(A->comLocal, A->principalRot).inverse() * objFrameA;
  const btTransform worldFrame = PoseOf(ta->position(), ta->rotation()) * objFrameA;
  if (!j->frameBSet_) {
    btTransform fb = worldFrame;
    if (rb2) fb = PoseOf(rb2->transform()->position(), rb2->transform()->rotation()).inverse() * worldFrame;
    j->framePosB_ = FromBt(fb.getOrigin());
    j->frameRotB_ = FromBt(fb.getRotation());
    j->frameBSet_ = true;
  }
  btTransform frameB = PoseOf(j->framePosB_, j->frameRotB_);
  if (rb2) frameB = PoseOf(rb2->slot_->comLocal, rb2->slot_->principalRot).inverse() * frameB;
  btRigidBody& bodyA = *A->body;
  btRigidBody& bodyB = rb2 ? *rb2->slot_->body : btTypedConstraint::getFixedBody();
  if (auto* h = dynamic_cast<HingeJoint*>(j)) {
    auto c = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA, frameB);
    if (h->useLimits)
      c->setLimit(h->limits.min * math::Deg2Rad, h->limits.max * math::Deg2Rad, 1.0f, 0.6f, 0.0f);
    else
      c->setLimit(1, -1);
    if (h->useMotor)
      c->enableAngularMotor(true, h->motor.targetVelocity * math::Deg2Rad, h->motor.force * Time::fixedDeltaTime());
    js->constraint = std::move(c);
  } else if (auto* ch = dynamic_cast<CharacterJoint*>(j)) {
    // Bullet's twist limit is symmetric: centre the frames on the middle of the range.
    const float lo = ch->lowTwistLimit.limit, hi = ch->highTwistLimit.limit;
    const float mid = (lo + hi) * 0.5f * math::Deg2Rad;
    const btTransform turn(btQuaternion(btVector3(1, 0, 0), mid));
    auto c = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA * turn, frameB);
    c->setLimit(std::max(ch->swing2Limit.limit, 1.0f) * math::Deg2Rad,
                std::max(ch->swing1Limit.limit, 1.0f) * math::Deg2Rad, std::max((hi - lo) * 0.5f, 1.0f) * math::Deg2Rad,
                0.8f, 0.3f, 1.0f);
    js->constraint = std::move(c);
  } else {
    js->constraint = std::make_unique<btFixedConstraint>(bodyA, bodyB, frameA, frameB);
  }
  world_->addConstraint(js->constraint.get(), !j->enableCollision);
  js->a = &bodyA;
  js->b = rb2 ? &bodyB : nullptr;
  bodyA.activate(true);
  if (rb2) bodyB.activate(true);
}

void PhysicsWorld::Flush() {
  if (!moved_.empty()) SyncMovedStatics();
  if (!dirty_) return;
  // Bodies and joints are built from the simulated poses. Only what is rebuilt
  // is put back (with the bodies above it): the rest keep showing their drawn
  // pose until the step, so taking one car from a pool does not rewrite every
  // moving body of the city.
  // The colliders marked since, in the order they were added.
  std::sort(dirtyColliders_.begin(), dirtyColliders_.end());
  dirtyColliders_.erase(std::unique(dirtyColliders_.begin(), dirtyColliders_.end()), dirtyColliders_.end());
  for (size_t i : dirtyColliders_)
    if (ColliderSlot* cs = colliders_[i].get(); cs && cs->dirty) RestoreChain(cs->collider->transform());
  for (BodySlot* bs : bodyList_)
    if (bs->dirty) RestoreChain(bs->rb->transform());
  for (auto& j : joints_)
    if (j->dirty) {
      RestoreChain(j->joint->transform());
      if (Rigidbody* other = j->joint->connectedBody.Get()) RestoreChain(other->transform());
    }
  dirty_ = false;
  flushing_.swap(dirtyColliders_);
  for (size_t i : flushing_) {
    ColliderSlot* cs = colliders_[i].get();
    if (!cs || !cs->dirty) continue;
    Detach(cs);
    Attach(cs);
  }
  flushing_.clear();
  for (BodySlot* bs : bodyList_)
    if (bs->dirty) RebuildBody(bs);
  for (auto& j : joints_)
    if (j->dirty) {
      DropJoint(j.get());
      BuildJoint(j.get());
    }
  // Building may have marked things again (a body that changed kind); settle now.
  bool again = false;
  for (BodySlot* bs : bodyList_) again |= bs->dirty;
  if (again) {
    for (BodySlot* bs : bodyList_)
      if (bs->dirty) RebuildBody(bs);
  }
  // Joints whose bodies are not in the simulation yet stay marked; each step retries them.
  dirty_ = false;
}

// ---------------------------------------------------------------- the step

bool PhysicsWorld::CheckFields(ColliderSlot* cs) {
  if (cs->dirty) return false;
  Collider* c = cs->collider;
  keyScratch_.clear();
  c->ShapeKey(keyScratch_);
  const Vector3 s = glm::abs(c->transform()->lossyScale());
  keyScratch_.push_back(s.x);
  keyScratch_.push_back(s.y);
  keyScratch_.push_back(s.z);
  const bool sameKey = SameKey(keyScratch_, cs->key);
  if (!cs->shape) {
    if (sameKey) return false;  // still nothing to build
  } else if (c->isTrigger == cs->builtTrigger) {
    if (sameKey) return false;
    if (ResizeInPlace(cs)) return false;
  }
  Detach(cs);
  MarkColliderDirty(cs);
  return true;
}

bool PhysicsWorld::ResizeInPlace(ColliderSlot* cs) {
  // A box's size, a sphere's radius, a capsule's radius and height: the kind,
  // the scale and a capsule's axis stay. A mesh is rebuilt.
  const ColliderShape kind = cs->collider->shapeKind();
  const size_t n = cs->key.size();
  if (kind == ColliderShape::Mesh || keyScratch_.size() != n || n < 4 || keyScratch_[0] != cs->key[0]) return false;
  for (size_t i = n - 3; i < n; ++i)
    if (keyScratch_[i] != cs->key[i]) return false;
  if (kind == ColliderShape::Capsule && keyScratch_[3] != cs->key[3]) return false;
  BodySlot* bs = cs->body;
  if (!cs->object && !(bs && (bs->compound || bs->direct) && cs->childIndex >= 0)) return false;
  const Vector3 s(keyScratch_[n - 3], keyScratch_[n - 2], keyScratch_[n - 1]);
  if (kind == ColliderShape::Box) {
    const auto* box = static_cast<const BoxCollider*>(cs->collider);
    const Vector3 h = glm::max(glm::abs(box->size) * s * 0.5f, Vector3(1e-3f));
    static_cast<ResizableBox*>(cs->shape.get())->Resize(ToBt(h));
    cs->volume = 8 * h.x * h.y * h.z;
  } else if (kind == ColliderShape::Sphere) {
    const auto* sph = static_cast<const SphereCollider*>(cs->collider);
    const float r = std::max(std::abs(sph->radius) * std::max({s.x, s.y, s.z}), 1e-3f);
    static_cast<btSphereShape*>(cs->shape.get())->setUnscaledRadius(r);
    cs->volume = 4.0f / 3.0f * math::Pi * r * r * r;
  } else {
    const auto* cap = static_cast<const CapsuleCollider*>(cs->collider);
    const int d = std::clamp(cap->direction, 0, 2);
    const float across = d == 0 ? std::max(s.y, s.z) : d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    const float r = std::max(std::abs(cap->radius) * across, 1e-3f);
    const float h = std::max(std::abs(cap->height) * s[d], 2 * r);
    static_cast<ResizableCapsule*>(cs->shape.get())->Resize(r, h - 2 * r);
    cs->volume = math::Pi * r * r * (h - 2 * r + 4.0f / 3.0f * r);
  }
  std::copy(keyScratch_.begin(), keyScratch_.end(), cs->key.begin());
  if (cs->object) {
    SyncStaticPose(cs);
    if (cs->body) world_->updateSingleAabb(cs->object.get());
  } else {
    RefitChild(bs, cs);
  }
  return true;
}

void PhysicsWorld::RefitChild(BodySlot* bs, ColliderSlot* cs) {
  Collider* c = cs->collider;
  Transform* t = bs->rb->transform();
  Vector3 p;
  Quaternion q;
  ColliderWorldPose(c, p, q);
  const Quaternion inv = glm::inverse(t->rotation());
  cs->localPos = inv * (p - t->position());
  cs->localRot = inv * q;
  cs->builtCenter = c->center;
  cs->stamp = c->transform()->ChangeStamp();
  btRigidBody* b = bs->body.get();
  if (bs->direct && b) {
    if (!RefitDirect(bs, cs)) {
      // The lone collider turned against the body's frame: the body takes a compound now.
      MarkBodyDirty(bs);
      Flush();
    }
    return;
  }
  if (!bs->compound || cs->childIndex < 0 || !b) return;
  // The body's frame (centre of mass, principal axes) stays where it was built:
  // the contact points Bullet keeps are in that frame, and moving it under them
  // would read as a sudden push. Only the child's pose and bounds change, in
  // place: a new shape revision would throw the body's contacts away too.
  const btTransform frame = PoseOf(bs->comLocal, bs->principalRot);
  btCompoundShapeChild& child = bs->compound->getChildList()[cs->childIndex];
  child.m_transform = frame.inverse() * PoseOf(cs->localPos, cs->localRot);
  if (btDbvt* tree = bs->compound->getDynamicAabbTree()) {
    btVector3 lo, hi;
    child.m_childShape->getAabb(child.m_transform, lo, hi);
    btDbvtVolume v = btDbvtVolume::FromMM(lo, hi);
    tree->update(child.m_node, v);
  }
  bs->compound->recalculateLocalAabb();
  // A body of one primitive turns like its resized shape.
  RefitMass(bs, bs->children.size() == 1 && c->shapeKind() != ColliderShape::Mesh ? cs : nullptr);
}

bool PhysicsWorld::RefitDirect(BodySlot* bs, ColliderSlot* cs) {
  // The shape is the body's own about its centre: a shape that was resized or
  // moved without turning stays so, with the body's centre of mass at its new
  // centre. A centre the game set, or joints built on the old frame, want the
  // body built anew.
  Rigidbody* rb = bs->rb;
  if (rb->customCenterOfMass_ || std::abs(glm::dot(cs->localRot, bs->principalRot)) < 1 - 1e-7f) return false;
  btRigidBody* b = bs->body.get();
  const Vector3 shift = cs->localPos - bs->comLocal;
  if (glm::length(shift) > 1e-6f) {
    for (auto& j : joints_)
      if (j->a == b || j->b == b) return false;
    Transform* t = rb->transform();
    const btTransform oldFrame = PoseOf(bs->comLocal, bs->principalRot);
    bs->comLocal = cs->localPos;
    const btTransform newFrame = PoseOf(bs->comLocal, bs->principalRot);
    // Every point of the body keeps its velocity: the new centre moves as that point did.
    const btVector3 arm = ToBt(t->rotation() * shift);
    b->setLinearVelocity(b->getLinearVelocity() + b->getAngularVelocity().cross(arm));
    b->setWorldTransform(PoseOf(t->position(), t->rotation()) * newFrame);
    b->setInterpolationWorldTransform(b->getInterpolationWorldTransform() * oldFrame.inverse() * newFrame);
    // The contact points the body keeps are in its frame: moved with it, they
    // stay where they touch, and the contact goes on.
    const btTransform toNew = newFrame.inverse() * oldFrame;
    btDispatcher* dispatcher = world_->getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      const bool first = m->getBody0() == b;
      if (!first && m->getBody1() != b) continue;
      for (int k = 0; k < m->getNumContacts(); ++k) {
        btManifoldPoint& pt = m->getContactPoint(k);
        if (first)
          pt.m_localPointA = toNew * pt.m_localPointA;
        else
          pt.m_localPointB = toNew * pt.m_localPointB;
      }
    }
  }
  RefitMass(bs, cs);
  return true;
}

void PhysicsWorld::RefitMass(BodySlot* bs, ColliderSlot* shapeOfBody) {
  if (shapeOfBody) {
    btVector3 unit;
    shapeOfBody->shape->calculateLocalInertia(1, unit);
    bs->unitInertia = glm::max(FromBt(unit), Vector3(1e-5f));
  }
  if (bs->inWorld) {
    RefreshMassProps(bs);
    world_->updateSingleAabb(bs->body.get());
  }
}

void PhysicsWorld::SyncMovedStatics() {
  for (size_t k = 0; k < moved_.size(); ++k) {
    // Still marked queued while its colliders are worked, so none of them frees it.
    WatchedTransform* w = moved_[k];
    for (size_t i = w->colliders.size(); i-- > 0;) {
      if (i >= w->colliders.size()) continue;
      ColliderSlot* cs = w->colliders[i];
      if (!CheckFields(cs)) SyncStaticPose(cs);
    }
    w->queued = false;
    if (w->colliders.empty())
      DropWatch(w);
    else
      (void)w->transform->ChangeStamp();  // read, so the next write is heard
  }
  moved_.clear();
}

void PhysicsWorld::SyncIn(float dt) {
  // Field writes of what moves with a body, every step. Backwards: a rebuild
  // takes the collider out of its body's lists.
  for (BodySlot* bs : bodyList_) {
    for (size_t i = bs->children.size(); i-- > 0;)
      if (i < bs->children.size()) CheckFields(bs->children[i]);
    for (size_t i = bs->triggers.size(); i-- > 0;)
      if (i < bs->triggers.size()) CheckFields(bs->triggers[i]);
  }
  // Static colliders: the ones whose transforms were written, and a slice of the rest.
  SyncMovedStatics();
  if (!colliders_.empty()) {
    const size_t n = colliders_.size();
    const size_t count = std::min(n, StaticFieldChecksPerStep);
    if (pollCursor_ >= n) pollCursor_ = 0;
    for (size_t k = 0; k < count && k < colliders_.size(); ++k) {
      ColliderSlot* cs = colliders_[(pollCursor_ + k) % colliders_.size()].get();
      if (cs && !cs->body) CheckFields(cs);
    }
    pollCursor_ = colliders_.empty() ? 0 : (pollCursor_ + count) % colliders_.size();
  }
  for (BodySlot* bs : bodyList_)
    if (bs->body && (bs->rb->isKinematic != bs->builtKinematic || (bs->direct && !CanStayDirect(bs))))
      MarkBodyDirty(bs);
  for (auto& j : joints_)
    if (j->dirty) dirty_ = true;
  Flush();
  if (world_->getGravity() != ToBt(gravity)) {
    world_->setGravity(ToBt(gravity));
    for (BodySlot* bs : bodyList_) bs->builtMass = -2;
  }

  for (BodySlot* bs : bodyList_) {
    Rigidbody* rb = bs->rb;
    btRigidBody* b = bs->body.get();
    if (!b || !bs->inWorld) continue;
    if (rb->mass != bs->builtMass || rb->constraints != bs->builtConstraints || rb->useGravity != bs->builtGravity ||
        static_cast<int>(rb->collisionDetectionMode) != bs->builtCcd)
      RefreshMassProps(bs);
    Transform* t = rb->transform();
    if (t->ChangeStamp() != bs->stamp) TeleportBody(bs);
    // A child collider moved against its body: its own transform or its centre.
    for (ColliderSlot* cs : bs->children) {
      const Transform* ct = cs->collider->transform();
      const bool centreMoved = cs->collider->center != cs->builtCenter;
      if (!centreMoved && (ct == t || ct->ChangeStamp() == cs->stamp)) continue;
      cs->stamp = ct->ChangeStamp();
      Vector3 p;
      Quaternion q;
      ColliderWorldPose(cs->collider, p, q);
      const Quaternion inv = glm::inverse(t->rotation());
      const Vector3 lp = inv * (p - t->position());
      const Quaternion lq = inv * q;
      if (centreMoved || glm::length(lp - cs->localPos) > 1e-5f || std::abs(glm::dot(lq, cs->localRot)) < 1 - 1e-6f)
        RefitChild(bs, cs);
    }
    if (rb->isKinematic) {
      if (rb->hasMoveTarget_ || rb->hasRotateTarget_) {
        const Vector3 p = rb->hasMoveTarget_ ? rb->moveTarget_ : t->position();
        const Quaternion q = rb->hasRotateTarget_ ? rb->rotateTarget_ : t->rotation();
        t->SetPositionAndRotation(p, q);
        b->setWorldTransform(PoseOf(p, q) * PoseOf(bs->comLocal, bs->principalRot));
        bs->stamp = t->ChangeStamp();
        for (ColliderSlot* cs : bs->children) cs->stamp = cs->collider->transform()->ChangeStamp();
      }
      rb->hasMoveTarget_ = rb->hasRotateTarget_ = false;
    } else {
      if (rb->hasMoveTarget_ || rb->hasRotateTarget_) {
        t->SetPositionAndRotation(rb->hasMoveTarget_ ? rb->moveTarget_ : t->position(),
                                  rb->hasRotateTarget_ ? rb->rotateTarget_ : t->rotation());
        TeleportBody(bs);
        rb->hasMoveTarget_ = rb->hasRotateTarget_ = false;
      }
      const float m = std::max(rb->mass, 1e-4f);
      const btVector3 dv = ToBt((rb->force_ / m + rb->accel_) * dt + rb->impulse_ / m + rb->velocityChange_);
      const btVector3 angularMomentum = ToBt(rb->torque_ * dt + rb->angularImpulse_);
      const btVector3 dw = b->getInvInertiaTensorWorld() * angularMomentum * b->getAngularFactor() +
                           ToBt(rb->angularAccel_ * dt + rb->angularVelocityChange_);
      if (!dv.fuzzyZero() || !dw.fuzzyZero()) {
        b->activate(true);
        b->setLinearVelocity(b->getLinearVelocity() + dv * b->getLinearFactor());
        b->setAngularVelocity(b->getAngularVelocity() + dw);
      }
      // Drag as a per-step fraction of the speed, the way the tuning data expects it.
      if (rb->drag > 0) b->setLinearVelocity(b->getLinearVelocity() * std::max(0.0f, 1 - rb->drag * dt));
      if (rb->angularDrag > 0)
        b->setAngularVelocity(b->getAngularVelocity() * std::max(0.0f, 1 - rb->angularDrag * dt));
      if (rb->sleepRequested_) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
      }
    }
    rb->sleepRequested_ = false;
    rb->force_ = rb->torque_ = rb->accel_ = rb->angularAccel_ = Vector3(0);
    rb->impulse_ = rb->angularImpulse_ = rb->velocityChange_ = rb->angularVelocityChange_ = Vector3(0);
    bs->preVelocity = FromBt(b->getLinearVelocity());
    bs->preAngular = FromBt(b->getAngularVelocity());
  }

  // Triggers riding on bodies follow them.
  for (BodySlot* bs : bodyList_) {
    if (!bs->body) continue;
    for (ColliderSlot* cs : bs->triggers) {
      if (!cs->object) continue;
      Vector3 p;
      Quaternion q;
      ColliderWorldPose(cs->collider, p, q);
      cs->object->setWorldTransform(PoseOf(p, q));
      world_->updateSingleAabb(cs->object.get());
      cs->stamp = cs->collider->transform()->ChangeStamp();
    }
  }
}

void PhysicsWorld::SyncOut() {
  for (BodySlot* bs : bodyList_) {
    btRigidBody* b = bs->body.get();
    if (!b || !bs->inWorld || bs->rb->isKinematic) {
      bs->poseKnown = false;
      continue;
    }
    Transform* t = bs->rb->transform();
    Vector3 pos;
    Quaternion rot;
    if (b->getActivationState() == ISLAND_SLEEPING) {
      pos = t->position();
      rot = t->rotation();
    } else {
      const btTransform obj = b->getWorldTransform() * PoseOf(bs->comLocal, bs->principalRot).inverse();
      pos = FromBt(obj.getOrigin());
      rot = glm::normalize(FromBt(obj.getRotation()));
      t->SetPositionAndRotation(pos, rot);
      bs->stamp = t->ChangeStamp();
      for (ColliderSlot* cs : bs->children) cs->stamp = cs->collider->transform()->ChangeStamp();
    }
    bs->prevPos = bs->poseKnown ? bs->simPos : pos;
    bs->prevRot = bs->poseKnown ? bs->simRot : rot;
    bs->simPos = pos;
    bs->simRot = rot;
    bs->poseKnown = true;
  }
}

void PhysicsWorld::ShowDrawnPoses() {
  const float dt = Time::fixedDeltaTime();
  const float alpha =
      dt > 0 ? static_cast<float>(std::clamp((frameTime_ - Time::fixedTime()) / static_cast<double>(dt), 0.0, 1.0))
             : 1.0f;
  for (BodySlot* bs : bodyList_) {
    Rigidbody* rb = bs->rb;
    if (rb->interpolation != RigidbodyInterpolation::Interpolate || !bs->poseKnown || !bs->inWorld || rb->isKinematic)
      continue;
    Transform* t = rb->transform();
    // Anything written since (a teleport, a pose set by game code) wins over the drawn pose.
    if (t->ChangeStamp() != (bs->showing ? bs->shownStamp : bs->stamp)) {
      bs->showing = false;
      continue;
    }
    if (!bs->showing && SamePose(bs->prevPos, bs->prevRot, bs->simPos, bs->simRot)) continue;
    t->SetPositionAndRotation(glm::mix(bs->prevPos, bs->simPos, alpha), glm::slerp(bs->prevRot, bs->simRot, alpha));
    bs->showing = true;
    bs->shownStamp = t->ChangeStamp();
    anyShowing_ = true;
  }
}

void PhysicsWorld::RestoreBody(BodySlot* bs) {
  if (!bs->showing) return;
  bs->showing = false;
  Transform* t = bs->rb->transform();
  if (t->ChangeStamp() != bs->shownStamp) return;  // written since: the next step takes it as a teleport
  t->SetPositionAndRotation(bs->simPos, bs->simRot);
  bs->stamp = t->ChangeStamp();
  for (ColliderSlot* cs : bs->children) cs->stamp = cs->collider->transform()->ChangeStamp();
}

void PhysicsWorld::RestoreChain(const Transform* t) {
  if (!anyShowing_) return;
  for (; t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->slot_) RestoreBody(rb->slot_);
}

void PhysicsWorld::RestoreSimulatedPoses() {
  if (!anyShowing_) return;
  anyShowing_ = false;
  for (BodySlot* bs : bodyList_) RestoreBody(bs);
}

bool PhysicsWorld::SimulatedPose(const BodySlot* bs, Vector3& pos, Quaternion& rot) const {
  if (!bs->showing || bs->rb->transform()->ChangeStamp() != bs->shownStamp) return false;
  pos = bs->simPos;
  rot = bs->simRot;
  return true;
}

void PhysicsWorld::Step(float dt) {
  if (dt <= 0) return;
  PackColliders();
  RestoreSimulatedPoses();
  SyncIn(dt);
  StepWheels(dt);
  world_->stepSimulation(dt, 0);
  KeepFixedTreeAsItIs(*broadphase_);
  SyncOut();
  GatherContacts();
  Dispatch();
}

FixedTreeStats CurrentFixedTreeStats() {
  FixedTreeStats st;
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return st;
  const btDbvt& fixed = w->broadphase().m_sets[1];
  st.leaves = fixed.m_leaves;
  st.depth = TreeDepth(fixed);
  st.cost = TreeCost(fixed);
  // The same leaves in a tree of their own, built from the top.
  struct Leaves : btDbvt::ICollide {
    btDbvt* into = nullptr;
    void Process(const btDbvtNode* n) override { into->insert(n->volume, nullptr); }
  };
  btDbvt rebuilt;
  Leaves copy;
  copy.into = &rebuilt;
  if (fixed.m_root) btDbvt::enumLeaves(fixed.m_root, copy);
  rebuilt.optimizeTopDown();
  st.topDownCost = TreeCost(rebuilt);
  return st;
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::GatherContacts() {
  current_.clear();
  order_.clear();
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    int first = -1;
    for (int k = 0; k < np && first < 0; ++k)
      if (m->getContactPoint(k).getDistance() < TouchDistance) first = k;
    if (first < 0) continue;
    const btManifoldPoint& p0 = m->getContactPoint(first);
    Collider* c0 = ResolveCollider(m->getBody0(), p0.m_index0);
    Collider* c1 = ResolveCollider(m->getBody1(), p0.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    const bool swap = c0->GetInstanceID() > c1->GetInstanceID();
    Collider* a = swap ? c1 : c0;
    Collider* b = swap ? c0 : c1;
    PairContact& pc = NewContact(a, b);
    const float sign = swap ? -1.0f : 1.0f;  // Bullet's normal points from body 1 to body 0
    for (int k = first; k < np; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() >= TouchDistance) continue;
      const Vector3 normal = FromBt(p.m_normalWorldOnB) * sign;
      pc.impulseOnA += normal * p.getAppliedImpulse();
      if (pc.pointCount < 4) {
        ContactPoint& cp = pc.points[pc.pointCount++];
        cp.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
        cp.normal = normal;
        cp.separation = p.getDistance();
        cp.thisCollider = a;
        cp.otherCollider = b;
      }
    }
    const ColliderSlot* sa = a->slot_;
    const ColliderSlot* sb = b->slot_;
    const Vector3 va = sa && sa->body ? sa->body->preVelocity : Vector3(0);
    const Vector3 vb = sb && sb->body ? sb->body->preVelocity : Vector3(0);
    pc.relVelA = vb - va;
  }
  // In key order (and in the order found within a key), sorting only the keys.
  std::sort(order_.begin(), order_.end(), [](const Keyed& x, const Keyed& y) {
    return x.key != y.key ? x.key < y.key : x.index < y.index;
  });
  // Several manifolds of one pair (compound children) make one contact.
  size_t w = 0;
  for (size_t r = 0; r < order_.size(); ++r) {
    if (w > 0 && order_[w - 1].key == order_[r].key) {
      PairContact& into = current_[order_[w - 1].index];
      const PairContact& from = current_[order_[r].index];
      into.impulseOnA += from.impulseOnA;
      for (int k = 0; k < from.pointCount && into.pointCount < 4; ++k) into.points[into.pointCount++] = from.points[k];
      continue;
    }
    order_[w++] = order_[r];
  }
  order_.resize(w);

  // Enter, stay and exit by walking this step's pairs and the last one's in key
  // order; the events point into the two lists, which stay as they are until
  // the next step has dispatched them.
  eventCount_ = 0;
  auto push = [&](Event::Kind kind, const PairContact& pc) {
    if (eventCount_ == events_.size()) events_.emplace_back();
    Event& e = events_[eventCount_++];
    e.kind = kind;
    e.trigger = pc.trigger;
    e.pair = &pc;
  };
  size_t i = 0, j = 0;
  while (i < order_.size() || j < prevOrder_.size()) {
    const PairContact* now = i < order_.size() ? &current_[order_[i].index] : nullptr;
    const PairContact* before = j < prevOrder_.size() ? &previous_[prevOrder_[j].index] : nullptr;
    if (!before || (now && now->key < before->key)) {
      push(Event::Enter, *now);
      ++i;
    } else if (!now || before->key < now->key) {
      ++j;
      Collider* a = before->a.Get();
      Collider* b = before->b.Get();
      // A collider that left the simulation (deactivated, disabled, destroyed) says no goodbye.
      if (a && b && a->slot_ && b->slot_) push(Event::Exit, *before);
    } else {
      push(Event::Stay, *now);
      ++i;
      ++j;
    }
  }
  previous_.swap(current_);
  prevOrder_.swap(order_);
}

PhysicsWorld::PairContact& PhysicsWorld::NewContact(Collider* a, Collider* b) {
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a->GetInstanceID())) << 32) |
                            static_cast<std::uint32_t>(b->GetInstanceID());
  order_.push_back({key, static_cast<std::uint32_t>(current_.size())});
  PairContact& pc = current_.emplace_back();
  pc.key = key;
  pc.a = a;
  pc.b = b;
  pc.trigger = a->isTrigger || b->isTrigger;
  return pc;
}

void PhysicsWorld::Dispatch() {
  static const char* const triggerHooks[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
  static const char* const collisionHooks[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
  for (size_t i = 0; i < eventCount_; ++i) {
    const Event& e = events_[i];
    const PairContact& pc = *e.pair;
    Collider* a = pc.a.Get();
    Collider* b = pc.b.Get();
    if (!a || !b) continue;
    const int kind = static_cast<int>(e.kind);
    if (e.trigger) {
      auto call = [kind](Behaviour* r, Collider* other) {
        if (kind == 0)
          r->OnTriggerEnter(other);
        else if (kind == 1)
          r->OnTriggerStay(other);
        else
          r->OnTriggerExit(other);
      };
      const Ref<Collider>&ra = pc.a, &rb = pc.b;
      auto tell = [&](const Ref<Collider>& selfRef, const Ref<Collider>& otherRef) {
        Collider* self = selfRef.Get();
        SceneObject* own = self->gameObject();
        Rigidbody* body = self->slot_ && self->slot_->body ? self->slot_->body->rb : nullptr;
        Ref<SceneObject> bodyObj = body ? body->gameObject() : nullptr;
        SendTo(own, selfRef, false, triggerHooks[kind], [&](Behaviour* r) {
          if (Collider* o = otherRef.Get()) call(r, o);
        });
        if (SceneObject* bo = bodyObj.Get(); bo && bo != own)
          SendTo(bo, selfRef, true, triggerHooks[kind], [&](Behaviour* r) {
            if (Collider* o = otherRef.Get()) call(r, o);
          });
      };
      tell(ra, rb);
      if (rb.Get()) tell(rb, ra);
      continue;
    }
    auto fill = [&](Collision& c, Collider* self, Collider* other, float sign) {
      c.collider = other;
      c.rigidbody = other->slot_ && other->slot_->body ? other->slot_->body->rb : nullptr;
      c.gameObject = other->gameObject();
      c.transform = other->transform();
      // An exit tells no points and no impulse.
      const bool gone = e.kind == Event::Exit;
      const int points = gone ? 0 : pc.pointCount;
      c.relativeVelocity = pc.relVelA * sign;
      c.impulse = gone ? Vector3(0) : pc.impulseOnA * sign;
      c.contacts.resize(static_cast<size_t>(points));
      for (int k = 0; k < points; ++k) {
        ContactPoint cp = pc.points[k];
        cp.normal *= sign;
        cp.thisCollider = self;
        cp.otherCollider = other;
        c.contacts[static_cast<size_t>(k)] = cp;
      }
    };
    auto call = [kind](Behaviour* r, const Collision& c) {
      if (kind == 0)
        r->OnCollisionEnter(c);
      else if (kind == 1)
        r->OnCollisionStay(c);
      else
        r->OnCollisionExit(c);
    };
    auto receiver = [](Collider* c) -> SceneObject* {
      if (c->slot_ && c->slot_->body) return c->slot_->body->rb->gameObject();
      return c->gameObject();
    };
    const Ref<Collider>&ra = pc.a, &rb = pc.b;
    Ref<SceneObject> recvB = receiver(b);
    fill(collisionA_, a, b, 1.0f);
    fill(collisionB_, b, a, -1.0f);
    const bool aOnBody = a->slot_ && a->slot_->body;
    const bool bOnBody = b->slot_ && b->slot_->body;
    SendTo(receiver(a), ra, aOnBody, collisionHooks[kind], [&](Behaviour* r) { call(r, collisionA_); });
    if (ra.Get() && rb.Get())
      SendTo(recvB.Get(), rb, bOnBody, collisionHooks[kind], [&](Behaviour* r) { call(r, collisionB_); });
  }
  eventCount_ = 0;
}

// ---------------------------------------------------------------- queries

namespace {
// Bullet's own walk of a ray through the broadphase, except that objects of
// primitives are answered by the exact tests straight away.
class RayWalk : public btBroadphaseRayCallback {
 public:
  RayWalk(const btVector3& from, const btVector3& to, RayCallback& cb) : cb_(cb) {
    from_.setIdentity();
    from_.setOrigin(from);
    to_.setIdentity();
    to_.setOrigin(to);
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (cb_.m_closestHitFraction == 0) return false;  // nothing can be nearer
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb_.needsCollision(o->getBroadphaseHandle()) || cb_.AnswerExactly(o)) return true;
    btCollisionWorld::rayTestSingle(from_, to_, o, o->getCollisionShape(), o->getWorldTransform(), cb_);
    return true;
  }

 private:
  btTransform from_, to_;
  RayCallback& cb_;
};
}  // namespace

void PhysicsWorld::RayTest(const btVector3& from, const btVector3& to, RayCallback& cb) {
  RayWalk walk(from, to, cb);
  broadphase_->rayTest(from, to, walk);
}

bool PhysicsWorld::RayClosest(const Vector3& from, const Vector3& dir, float length, const QueryFilter& f,
                              RaycastHit& hit) {
  Flush();
  const btVector3 a = ToBt(from), b = ToBt(from + dir * length);
  RayCallback cb(a, b, f, nullptr);
  RayTest(a, b, cb);
  if (!cb.hasHit()) return false;
  hit = cb.closest;
  hit.distance = cb.m_closestHitFraction * length;
  return true;
}

int PhysicsWorld::RayAll(const Vector3& from, const Vector3& dir, float length, const QueryFilter& f,
                         std::vector<RaycastHit>& hits) {
  Flush();
  hits.clear();
  const btVector3 a = ToBt(from), b = ToBt(from + dir * length);
  RayCallback cb(a, b, f, &hits);
  RayTest(a, b, cb);
  for (auto& h : hits) h.distance *= length;
  return static_cast<int>(hits.size());
}

bool PhysicsWorld::Sweep(const btConvexShape& shape, const Quaternion& rot, const Vector3& from, const Vector3& dir,
                         float length, const QueryFilter& f, RaycastHit* closest, std::vector<RaycastHit>* all) {
  Flush();
  if (all) all->clear();
  SweepCallback cb(from, dir, length, f, all);
  world_->convexSweepTest(&shape, PoseOf(from, rot), PoseOf(from + dir * length, rot), cb, 0.0f);
  if (closest && cb.hasHit) *closest = cb.closest;
  return all ? !all->empty() : cb.hasHit;
}

namespace {
// The broadphase entries whose bounds meet the query's, each tested exactly.
struct OverlapWalk : btDbvt::ICollide {
  const btConvexShape* query = nullptr;
  btTransform pose;
  const QueryFilter* filter = nullptr;
  OverlapSink* out = nullptr;

  void Process(const btDbvtNode* leaf) override {
    if (out->full()) return;
    auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
    if (!PassesProxy(proxy, *filter)) return;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->isCompound()) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes() && !out->full(); ++i)
        Offer(o, i, compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i));
    } else {
      Offer(o, -1, shape, o->getWorldTransform());
    }
  }
  void Offer(const btCollisionObject* o, int child, const btCollisionShape* shape, const btTransform& at) {
    Collider* c = ResolveCollider(o, child);
    if (!QueryAccepts(c, filter->mask, filter->triggers)) return;
    if (ShapeTouch(*query, pose, shape, at)) out->Add(c);
  }
};
}  // namespace

int PhysicsWorld::Overlap(const btConvexShape& shape, const Vector3& pos, const Quaternion& rot, const QueryFilter& f,
                          OverlapSink& out) {
  Flush();
  OverlapWalk walk;
  walk.query = &shape;
  walk.pose = PoseOf(pos, rot);
  walk.filter = &f;
  walk.out = &out;
  btVector3 lo, hi;
  shape.getAabb(walk.pose, lo, hi);
  const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
  for (btDbvt& tree : broadphase_->m_sets) {
    if (out.full()) break;
    tree.collideTVNoStackAlloc(tree.m_root, bounds, overlapStack_, walk);
  }
  return out.count;
}

btSphereShape& PhysicsWorld::QuerySphere(float r) {
  qSphere_.emplace(std::max(r, 1e-4f));
  return *qSphere_;
}

btBoxShape& PhysicsWorld::QueryBox(const Vector3& h) {
  qBox_.emplace(ToBt(glm::max(glm::abs(h), Vector3(1e-4f))));
  return *qBox_;
}

btCapsuleShape& PhysicsWorld::QueryCapsule(float r, float height) {
  qCapsule_.emplace(std::max(r, 1e-4f), std::max(height, 0.0f));
  return *qCapsule_;
}

}  // namespace engine::physics::detail

ENGINE_SERVICE("physics", 100,
               [](engine::Runtime&) { return std::make_unique<engine::physics::detail::PhysicsWorld>(); });
