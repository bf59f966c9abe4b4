#pragma once
// Components carry the logic of scene objects. Hooks are called by the world:
// Awake at creation (first activation), OnEnable / OnDisable as the component
// becomes active and enabled or stops being so, OnDestroy when it is removed.
#include "engine/object/Object.h"

#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class SceneObject;
class Transform;

class Component : public Object {
 public:
  ~Component() override;

  SceneObject* gameObject() const { return owner_; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // Whether this component wants its hooks. Plain components honour it for
  // OnEnable / OnDisable; behaviours also for their updates.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool awoken() const { return awoken_; }

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent(bool includeInactive = true) const;
  template <class T> void GetComponents(std::vector<T*>& out) const;
  template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  int executionOrder() const { return executionOrder_; }
  std::uint64_t creationSeq() const { return seq_; }

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable has been called without a matching OnDisable
  bool destroying_ = false;
  bool doomed_ = false;  // its object is being torn down in a batch; freed when the batch ends
  int executionOrder_ = 0;
  std::uint64_t seq_ = 0;
};

}  // namespace engine

// The template members above need the whole scene object.
#include "engine/object/SceneObject.h"
