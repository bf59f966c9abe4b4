#pragma once
// The pose of a scene object and its place in the hierarchy.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Types.h"

namespace engine {

class SceneObject;
class Transform;

enum class Space { World, Self };

// A watcher of one transform, told when the transform's world pose may have
// changed (its own write or a parent's). One call per change between two reads
// of the pose, so a watcher that reads the pose when it handles the call hears
// of every later change. Any number of facilities watch the same transform
// (the renderer beside a static collider's physics), each through a link of
// its own. The link lives in the watcher's own memory, so watching allocates
// nothing, and it leaves its transform when destroyed; a transform going first
// lets its links go.
class TransformWatchLink {
 public:
  TransformWatchLink() = default;
  TransformWatchLink(const TransformWatchLink&) = delete;
  TransformWatchLink& operator=(const TransformWatchLink&) = delete;

  virtual void OnTransformChanged(Transform& t) = 0;
  // The transform it is linked to, or null.
  Transform* watched() const { return on_; }

 protected:
  ~TransformWatchLink();

 private:
  friend class Transform;
  Transform* on_ = nullptr;
  TransformWatchLink* next_ = nullptr;
};

class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform();

  SceneObject* gameObject() const { return owner_; }

  // Local pose.
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& degrees);

  // World pose.
  Vector3 position() const {
    Refresh();
    return worldPosition_;
  }
  Quaternion rotation() const {
    Refresh();
    return worldRotation_;
  }
  Vector3 lossyScale() const {
    Refresh();
    return worldScale_;
  }
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;
  void SetForward(const Vector3& dir);
  void SetUp(const Vector3& dir);

  const Matrix4x4& localToWorldMatrix() const {
    Refresh();
    return localToWorld_;
  }
  const Matrix4x4& worldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;  // rotation only
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;  // rotation and scale
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform* root() const;
  // worldPositionStays: keep the world pose (true) or keep the local values (false).
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  // A descendant at any depth, breadth first.
  Transform* FindDeep(std::string_view name) const;
  bool IsChildOf(const Transform* other) const;  // true for itself too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();
  // The names from the root down, joined with '/'.
  std::string Path() const;

  // Raised by every write of this transform or of any parent: lets the physics
  // and render sides notice a teleport.
  std::uint64_t ChangeStamp() const;

  // Watchers, each a link of its own: added once (a link on another transform
  // moves here), told newest first.
  void AddWatch(TransformWatchLink& link);
  void RemoveWatch(TransformWatchLink& link);

 private:
  friend class SceneObject;
  friend class World;
  void Touch();
  void Invalidate();
  // The world pose is kept from the last read and rebuilt only after a write of
  // this transform or a parent, so reads cost the same at any depth.
  void Refresh() const {
    if (dirty_) Rebuild();
  }
  void Rebuild() const;
  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  std::uint64_t stamp_ = 0;
  TransformWatchLink* links_ = nullptr;
  // A dirty transform's children are all dirty too, so marking stops at the
  // first one that already is.
  mutable bool dirty_ = true;
  mutable bool inverseDirty_ = true;
  mutable std::uint64_t worldStamp_ = 0;
  mutable Vector3 worldPosition_{0, 0, 0};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
  mutable Vector3 worldScale_{1, 1, 1};
  mutable Matrix4x4 localToWorld_{1};
  mutable Matrix4x4 worldToLocal_{1};
};

}  // namespace engine
