#pragma once
// Scenes by name: data/scenes/NAME.json, scenes registered in code, and
// code-side builders that scene files name. Loads take effect at the end of
// the frame (never inside the caller's stack).
//
// A scene file:
//   { "name": "Game", "builders": [ "City" ], "bakeNavigation": true,
//     "objects": [ { "template": "PoolManager" }, { "name": "Sun", "components": [ ... ] } ] }
// Its keys are "name", "builders", "bakeNavigation", "objects" and "comment";
// any other is an error. With "bakeNavigation" the scene's navigation meshes are
// baked (or loaded from their cache) after the builders ran and before any of
// its objects wakes.
//
// A background load does its work in small pieces at the end of each frame,
// no more per frame than the load budget: reading the file, building each root
// object inactive (a root made from a template first builds the templates it
// needs that are not built yet, a piece each), resolving references, then
// (once activation is allowed) running the builders and waking the roots one
// by one, in file order. The frame loop goes on meanwhile, so a loading screen
// keeps turning.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/World.h"
#include "engine/reflect/Json.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

struct AsyncOperation {
  // The share of the load's work done; a background load holds at 0.9 while
  // allowSceneActivation is false, and wakes the scene in the last tenth.
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  // A load that could not be done (a missing or broken scene): isDone is set too.
  bool failed = false;
  std::string error;
};

// What is left of this frame's loading time. A stepped builder does work while
// it is not spent, and always at least one piece per call.
class LoadBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static LoadBudget Unlimited() { return LoadBudget(); }
  static LoadBudget Until(Clock::time_point end) {
    LoadBudget b;
    b.limited_ = true;
    b.end_ = end;
    return b;
  }
  bool Spent() const { return limited_ && Clock::now() >= end_; }
  bool limited() const { return limited_; }

 private:
  bool limited_ = false;
  Clock::time_point end_{};
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  // One run of a stepped builder: called until it returns true (done); in a
  // background load, the next call comes in a later frame once the budget is spent.
  using BuildStep = std::function<bool(const LoadBudget&)>;
  // Starts a stepped build of the scene and returns its step.
  using SteppedBuilder = std::function<BuildStep(Scene&)>;
  using Callback = std::function<void(const std::string& sceneName)>;

  // Seconds of work a background load may do per frame. At 0, each frame does
  // exactly one piece, so a load takes the same number of frames on any machine.
  static constexpr double kDefaultLoadBudget = 0.008;

  // Throws for a scene that does not exist.
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // A missing scene, or one that fails to load, is reported by the operation (failed, error).
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  // Loads at once, inside this call (the runtime's start-up, tools and tests);
  // a missing or broken scene throws.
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
  static void RegisterSteppedBuilder(const std::string& name, SteppedBuilder builder);
  static void RegisterScene(const std::string& name, const Json& sceneData);

  // The work a scene start asks of a higher facility, set up by that facility:
  // started with the scene's root objects that are about to wake, then stepped
  // until it returns true. A step under a limited budget may return false while
  // its work goes on elsewhere, and the frame goes on; under an unlimited one it
  // finishes. progress (0..1) shows in the load's.
  struct StartWork {
    std::function<bool(const LoadBudget&)> step;
    std::function<float()> progress;
  };
  using StartWorkMaker = std::function<StartWork(Scene&, const std::vector<SceneObject*>& waking)>;
  // The navigation bake of scenes with "bakeNavigation" (null: none can be baked).
  static void SetNavigationBake(StartWorkMaker maker);

  static void SetLoadBudget(double seconds);
  static double loadBudget();
  // When set, a background load's start work (the navigation bake) finishes in
  // the frame it starts instead of going on beside the frames: scripted runs
  // count frames, and a bake on other threads would take a machine-dependent
  // number of them.
  static void SetFinishStartWorkInFrame(bool finish);

  // The runtime's side: pending loads advance at the end of each frame.
  static void ProcessPending();
  static void Reset();
};

}  // namespace engine

#define ENGINE_SCENE_BUILDER_CAT2(a, b) a##b
#define ENGINE_SCENE_BUILDER_CAT(a, b) ENGINE_SCENE_BUILDER_CAT2(a, b)
// Registers a code-side scene builder by name: ENGINE_SCENE_BUILDER("City", [](engine::Scene& s) { ... });
#define ENGINE_SCENE_BUILDER(Name, ...)                                                        \
  [[maybe_unused]] static const bool ENGINE_SCENE_BUILDER_CAT(engineSceneBuilder_, __LINE__) = \
      (::engine::SceneManager::RegisterBuilder(Name, __VA_ARGS__), true)
