#pragma once
// A scene object: name, tag, layer, activation, a transform and components.
#include "engine/object/Component.h"
#include "engine/object/Transform.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

struct Scene;
class World;

class SceneObject : public Object {
 public:
  SceneObject(std::string name, Scene* scene);
  ~SceneObject() override;

  std::string name;

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  // Layer by name through the layer table; an unknown name is an error.
  void SetLayer(std::string_view layerName);

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  Scene* scene() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Destroyed, and out of its scene or parent though a teardown still under way
  // keeps it in memory (and in the lists, until the teardown ends): lookups and
  // dumps pass over it.
  bool detached() const { return detached_; }
  void SetActive(bool active);
  // Template objects are data: they never become active in the hierarchy.
  bool isTemplate() const { return isTemplate_; }

  // Components.
  template <class T, class... A> T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c), typeid(T));
    return raw;
  }
  // Adds a component made elsewhere (the registry's factories).
  Component* AddComponent(std::unique_ptr<Component> c, std::type_index type);

  template <class T> T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T> void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (!c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : transform_.children())
      if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
    GetComponents<T>(out);
    for (auto* child : transform_.children())
      child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T> T* GetComponentInParent(bool includeInactive = true) const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
      const SceneObject* o = t->gameObject();
      if (!includeInactive && !o->activeInHierarchy_) continue;
      if (auto* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  void Attach(std::unique_ptr<Component> c, std::type_index type);
  void OnParentChanged(bool wasRoot);
  void RefreshActive();
  Scene* scene_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool destroying_ = false;
  bool doomed_ = false;  // torn down, not yet freed (see World's teardown batches)
  bool detached_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool i) const { return owner_->GetComponentInChildren<T>(i); }
template <class T> T* Component::GetComponentInParent(bool i) const { return owner_->GetComponentInParent<T>(i); }
template <class T> void Component::GetComponents(std::vector<T*>& out) const { owner_->GetComponents<T>(out); }
template <class T> void Component::GetComponentsInChildren(std::vector<T*>& out, bool i) const {
  owner_->GetComponentsInChildren<T>(out, i);
}

}  // namespace engine
