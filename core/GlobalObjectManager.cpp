#include "core/GlobalObjectManager.h"

#include "engine/log/Log.h"
#include "engine/object/World.h"

namespace {
std::vector<std::unique_ptr<IGlobalObject>>& globalObjects() {
  static std::vector<std::unique_ptr<IGlobalObject>> list;
  return list;
}
std::vector<engine::Ref<engine::SceneObject>>& gameObjects() {
  static std::vector<engine::Ref<engine::SceneObject>> list;
  return list;
}
}  // namespace

void GlobalObjectManager::Retain(std::unique_ptr<IGlobalObject> object) {
  if (object) globalObjects().push_back(std::move(object));
}

void GlobalObjectManager::Retain(engine::SceneObject* object) {
  if (!object || !engine::World::Exists()) return;
  engine::World::Get().DontDestroyOnLoad(object);
  gameObjects().emplace_back(object);
}

void GlobalObjectManager::Release() {
  // Moved out first: a Release step that reaches for its own Instance must not
  // find itself in a list being torn down.
  auto objects = std::move(globalObjects());
  globalObjects().clear();
  for (auto& o : objects) o->Release();
  objects.clear();
  auto kept = std::move(gameObjects());
  gameObjects().clear();
  for (auto& r : kept)
    if (engine::SceneObject* o = r.Get()) engine::World::Destroy(o);
  ResourcesCleanUp();
}

void GlobalObjectManager::ResourcesCleanUp() {
  // The engine keeps no cache of unused resources to drop; textures and clips
  // belong to the components that hold them and go with them.
  engine::log::Debug("GlobalObjectManager", "resources clean-up requested");
}

const std::vector<std::unique_ptr<IGlobalObject>>& GlobalObjectManager::GlobalObjects() { return globalObjects(); }
const std::vector<engine::Ref<engine::SceneObject>>& GlobalObjectManager::GameObjects() { return gameObjects(); }
