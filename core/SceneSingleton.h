#pragma once
// A component that exists exactly once in the scene: found on first use, or made
// on a new object named after its type when the scene has none. Later duplicates
// remove themselves (the component only) at creation.
//
//   class GameSetting : public SceneSingleton<GameSetting> { ... };
//   GameSetting::Instance()->IsNoAd();
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/World.h"

#include <string>
#include <typeindex>

namespace scene_singleton_detail {
// The type's full name: its registry name when declared, else its C++ name.
std::string FullTypeName(std::type_index type);
// Logs "<type>is nothing" and makes the object that will carry the new component.
engine::SceneObject* CreateHolder(const std::string& typeName);
}  // namespace scene_singleton_detail

template <class T>
class SceneSingleton : public engine::Behaviour {
 public:
  static T* Instance() {
    if (T* found = instance.Get()) return found;
    if (!engine::World::Exists()) return nullptr;
    if (T* found = engine::World::Get().FindObjectOfType<T>()) {
      instance.Reset(found);
      return found;
    }
    const std::string name = scene_singleton_detail::FullTypeName(typeid(T));
    engine::SceneObject* holder = scene_singleton_detail::CreateHolder(name);
    // Registered before the component is added, so its creation step finds itself.
    T* made = new T();
    instance.Reset(made);
    holder->AddComponent(std::unique_ptr<engine::Component>(made), typeid(T));
    return made;
  }

  // True when this component is the registered one; a duplicate destroys itself.
  bool CheckInstance() {
    if (Instance() == static_cast<T*>(this)) return true;
    engine::World::Destroy(this);
    return false;
  }

  // Derived types that have a creation step of their own call this first.
  void Awake() override { CheckInstance(); }

 protected:
  static inline engine::Ref<T> instance;
};
