#pragma once
// Scenes by name: data/scenes/NAME.json, scenes registered in code, and
// code-side builders that scene files name. Loads take effect at the end of
// the frame (never inside the caller's stack).
//
// A scene file:
//   { "name": "Game", "builders": [ "City" ],
//     "objects": [ { "template": "PoolManager" }, { "name": "Sun", "components": [ ... ] } ] }
#include "engine/object/World.h"
#include "engine/reflect/Json.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

enum class LoadSceneMode { Single, Additive };

struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
  // While false, a background load holds at 0.9 without activating the scene.
  bool allowSceneActivation = true;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  using Callback = std::function<void(const std::string& sceneName)>;

  // Throws for a scene that does not exist.
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  // Loads at once, inside this call (the runtime's start-up, tools and tests).
  static Scene* LoadNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

  static Scene* GetActiveScene();
  static bool SetActiveScene(const std::string& name);
  static Scene* GetSceneByName(const std::string& name);
  static bool IsLoaded(const std::string& name);
  static bool Exists(const std::string& name);

  static int AddSceneLoaded(Callback cb);
  static void RemoveSceneLoaded(int id);
  static int AddSceneUnloaded(Callback cb);
  static void RemoveSceneUnloaded(int id);

  static void RegisterBuilder(const std::string& name, Builder builder);
  static void RegisterScene(const std::string& name, const Json& sceneData);

  // The runtime's side: pending loads advance at the end of each frame.
  static void ProcessPending();
  static void Reset();
};

}  // namespace engine

#define ENGINE_SCENE_BUILDER_CAT2(a, b) a##b
#define ENGINE_SCENE_BUILDER_CAT(a, b) ENGINE_SCENE_BUILDER_CAT2(a, b)
// Registers a code-side scene builder by name: ENGINE_SCENE_BUILDER("City", [](engine::Scene& s) { ... });
#define ENGINE_SCENE_BUILDER(Name, ...)                                                            \
  [[maybe_unused]] static const bool ENGINE_SCENE_BUILDER_CAT(engineSceneBuilder_, __LINE__) = \
      (::engine::SceneManager::RegisterBuilder(Name, __VA_ARGS__), true)
