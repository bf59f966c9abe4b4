/*
 * Stores local poses and derives world poses lazily through the parent chain. A setter writes the
 * local value and calls Touch, which takes a new stamp and marks the subtree dirty, telling
 * watchers on the way; the next world read runs Rebuild, which brings the parent up to date first.
 * World setters convert their input into the parent's space and store it as local values.
 * SetParent edits both sides of the parent link, then hands over to the owner, which updates scene
 * and activation.
 */
#include "engine/object/Transform.h"

#include <algorithm>
#include <deque>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/object/SceneObject.h"

namespace engine {
namespace {
// One counter serves all transforms, so stamps compare across objects: the larger one is the later
// write.
std::uint64_t globalStamp = 0;

Quaternion LookRotationOf(Vector3 forward, Vector3 up) {
  // Too short to give a direction, so the result is identity. LookAt with the target at the
  // transform's own position ends here.
  if (glm::length(forward) < 1e-6f) return Quaternion(1, 0, 0, 0);
  forward = glm::normalize(forward);
  Vector3 right = glm::cross(up, forward);
  if (glm::length(right) < 1e-6f) {
    // Forward parallel to up: pick any right axis.
    right = glm::cross(std::abs(forward.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), forward);
  }
  // With forward and up both (0,1,0), |y| is 1, so the X axis is used above: right becomes (0,0,1)
  // and newUp (1,0,0).
  right = glm::normalize(right);
  const Vector3 newUp = glm::cross(forward, right);
  Matrix3x3 m(right, newUp, forward);
  return glm::normalize(glm::quat_cast(m));
}
}  // namespace

void Transform::Touch() {
  stamp_ = ++globalStamp;
  Invalidate();
}

void Transform::Invalidate() {
  // Nothing has read the pose since the last change, so the watchers already know; a run of writes
  // walks the subtree once.
  if (dirty_) return;
  // Set before the watchers run: one that reads the pose in its callback then gets a rebuilt value
  // and is told again at the next write.
  dirty_ = true;
  for (TransformWatchLink* l = links_; l;) {
    // Taken first: a watcher may let its own link go while told.
    TransformWatchLink* next = l->next_;
    l->OnTransformChanged(*this);
    l = next;
  }
  for (Transform* c : children_) c->Invalidate();
}

void Transform::Rebuild() const {
  // Translation * rotation * scale, written out: the rotation's columns scaled,
  // the position in the last column.
  const Matrix3x3 r = glm::mat3_cast(localRotation_);
  Matrix4x4 local(1);
  local[0] = Vector4(r[0] * localScale_.x, 0);
  local[1] = Vector4(r[1] * localScale_.y, 0);
  local[2] = Vector4(r[2] * localScale_.z, 0);
  local[3] = Vector4(localPosition_, 1);
  if (parent_) {
    // The lines below read the parent's cached fields directly, so they must be current first.
    // This recurses up to the nearest ancestor that is not dirty.
    parent_->Refresh();
    // Both are affine: the bottom row stays 0 0 0 1.
    const Matrix4x4& p = parent_->localToWorld_;
    const Matrix3x3 p3(p);
    localToWorld_[0] = Vector4(p3 * Vector3(local[0]), 0);
    localToWorld_[1] = Vector4(p3 * Vector3(local[1]), 0);
    localToWorld_[2] = Vector4(p3 * Vector3(local[2]), 0);
    localToWorld_[3] = Vector4(p3 * localPosition_ + Vector3(p[3]), 1);
    worldPosition_ = Vector3(localToWorld_[3]);
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    // Multiplied per axis without regard to rotation: (2,1,1) under (3,1,1) gives (6,1,1). The
    // matrix above carries the full combined effect.
    worldScale_ = parent_->worldScale_ * localScale_;
    // A transform stamped 5 under a parent at 9 reports 9, so a parent's write shows here though
    // stamp_ itself stays.
    worldStamp_ = std::max(stamp_, parent_->worldStamp_);
  } else {
    localToWorld_ = local;
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldStamp_ = stamp_;
  }
  // The inverse is only marked stale; worldToLocalMatrix computes it on demand.
  inverseDirty_ = true;
  dirty_ = false;
}

std::uint64_t Transform::ChangeStamp() const {
  Refresh();
  return worldStamp_;
}

void Transform::AddWatch(TransformWatchLink& link) {
  if (link.on_ != this) {
    if (link.on_) link.on_->RemoveWatch(link);
    link.on_ = this;
    link.next_ = links_;
    links_ = &link;
  }
  // Invalidate stops at a dirty transform without telling anyone, so the pose is made current
  // here; otherwise the new watcher would miss the next write.
  Refresh();
}

void Transform::RemoveWatch(TransformWatchLink& link) {
  if (link.on_ != this) return;
  // Walks the address of each pointer, so unlinking the head and unlinking a middle link are the
  // same assignment.
  for (TransformWatchLink** at = &links_; *at; at = &(*at)->next_) {
    if (*at == &link) {
      *at = link.next_;
      break;
    }
  }
  link.on_ = nullptr;
  link.next_ = nullptr;
}

Transform::~Transform() {
  // Clears on_ in the remaining links, so a watcher destroyed later does not call RemoveWatch on a
  // transform that is gone.
  for (TransformWatchLink* l = links_; l;) {
    TransformWatchLink* next = l->next_;
    l->on_ = nullptr;
    l->next_ = nullptr;
    l = next;
  }
}

TransformWatchLink::~TransformWatchLink() {
  if (on_) on_->RemoveWatch(*this);
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  Touch();
}
Vector3 Transform::localEulerAngles() const { return math::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(math::Euler(d)); }

void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Touch();
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent * local, so the local one is inverse(parent) * world. Normalizing
  // keeps rounding errors from building up over repeated writes.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  Touch();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  // Both are taken before the first write: either may be this transform's own pose.
  const Vector3 pos = p;
  const Quaternion rot = q;
  if (parent_) {
    localPosition_ = parent_->InverseTransformPoint(pos);
    localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * rot);
  } else {
    localPosition_ = pos;
    localRotation_ = glm::normalize(rot);
  }
  // One Touch after both writes, so a watcher that reads the pose in its callback sees the new
  // position and rotation together.
  Touch();
}

Vector3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }
void Transform::SetEulerAngles(const Vector3& d) { SetRotation(math::Euler(d)); }

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
void Transform::SetForward(const Vector3& dir) { SetRotation(LookRotationOf(dir, Vector3(0, 1, 0))); }
void Transform::SetUp(const Vector3& dir) {
  // The rotation that turns the current up onto dir, kept as close to the present pose as possible.
  const Vector3 from = up();
  const Vector3 to = glm::normalize(dir);
  SetRotation(glm::rotation(from, to) * rotation());
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
  Refresh();
  if (inverseDirty_) {
    worldToLocal_ = glm::inverse(localToWorld_);
    inverseDirty_ = false;
  }
  return worldToLocal_;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  Refresh();
  return Vector3(localToWorld_ * Vector4(p, 1.0f));
}

// Undoes position, rotation and scale level by level from the root down instead of inverting the
// matrix, so an axis scaled to 0 yields 0. With local position 1, scale 2 and no rotation, 5
// becomes (5 - 1) / 2 = 2.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  Vector3 r = glm::inverse(localRotation_) * (inParent - localPosition_);
  auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const {
  Refresh();
  return Matrix3x3(localToWorld_) * v;
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
  Vector3 r = glm::inverse(localRotation_) * inParent;
  auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

// In Self space delta is turned by the rotation but not scaled: 1 along forward moves 1 world unit
// even at scale 3.
void Transform::Translate(const Vector3& delta, Space space) {
  if (space == Space::World)
    SetPosition(position() + delta);
  else
    SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
  const Quaternion q = math::Euler(eulerDegrees);
  // The side of the product picks the axes: q on the right turns about the transform's own axes, q
  // on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  if (glm::length(axis) < 1e-6f) return;
  const Quaternion q = glm::angleAxis(degrees * math::Deg2Rad, glm::normalize(axis));
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  if (glm::length(axis) < 1e-6f) return;
  const Quaternion q = glm::angleAxis(degrees * math::Deg2Rad, glm::normalize(axis));
  // Swings the offset from the pivot: 90 degrees about Y around the origin takes (1,0,0) to
  // (0,0,-1). The next line turns the object by the same amount.
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  SetRotation(LookRotationOf(target - position(), worldUp));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  // Read before the links change, while the pose still derives from the old parent.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  const bool wasRoot = parent_ == nullptr;
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    // The local scale is what remains after the parent's share: a world scale of 6 under a parent
    // at 3 becomes 2.
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  Touch();
  // Comes last because activation hooks may run inside it, and they should find the links and pose
  // settled.
  owner_->OnParentChanged(wasRoot);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index];
}

// An empty path returns this transform. Each step takes the first child with a matching name and
// does not try a later namesake if the rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto* c : cur->children_) {
      if (c->owner_->name == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::FindDeep(std::string_view name) const {
  // Seeded with the children, so this transform itself is not a candidate.
  std::deque<const Transform*> queue(children_.begin(), children_.end());
  while (!queue.empty()) {
    const Transform* t = queue.front();
    queue.pop_front();
    if (t->owner_->name == name) return const_cast<Transform*>(t);
    queue.insert(queue.end(), t->children_.begin(), t->children_.end());
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  std::erase(v, this);
  // Clamped after the removal, so index counts places among the other siblings: moving A to 1 in
  // A, B, C gives B, A, C.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->childCount());
}

// SetParent removes the child from children_, which ends the loop. Going from the back means the
// last child joins the scene's roots first.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

std::string Transform::Path() const {
  std::string p = owner_->name;
  for (auto* t = parent_; t; t = t->parent_) p = t->owner_->name + "/" + p;
  return p;
}

}  // namespace engine
