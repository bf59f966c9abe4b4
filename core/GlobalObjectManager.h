#pragma once
// Keeps the run's global objects and the scene objects meant to outlive scene loads.
#include "core/IGlobalObject.h"

#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

#include <memory>
#include <vector>

class GlobalObjectManager {
 public:
  // Takes a global object; they are kept in creation order.
  static void Retain(std::unique_ptr<IGlobalObject> object);
  // Marks the scene object to survive scene loads and keeps it.
  static void Retain(engine::SceneObject* object);
  // Releases every global object in order, destroys every kept scene object and
  // forgets them all.
  static void Release();
  static void ResourcesCleanUp();

  static const std::vector<std::unique_ptr<IGlobalObject>>& GlobalObjects();
  static const std::vector<engine::Ref<engine::SceneObject>>& GameObjects();
};
