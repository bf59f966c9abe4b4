#pragma once
// The rig's root object "GameCamera" and the rig singletons created under it.
#include <string>

#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"

namespace Game::Character::Utils {

class CameraInstance {
 public:
  static constexpr const char* RootName = "GameCamera";

  static engine::SceneObject* GetCameraRoot();

  // The first T in the root's hierarchy, else a new child object `name` with a new T.
  template <class T>
  static T* CreateInstance(const std::string& name) {
    engine::SceneObject* root = GetCameraRoot();
    if (T* found = root->GetComponentInChildren<T>(true)) return found;
    return engine::World::Get().CreateObject(name, root->transform())->AddComponent<T>();
  }

 private:
  static inline engine::Ref<engine::SceneObject> cameraRoot;
};

}  // namespace Game::Character::Utils
