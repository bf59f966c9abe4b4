#pragma once
// The world: every live scene and scene object, and the lifecycle of components.
// One world exists at a time (the runtime owns it; tests make their own).
#include "engine/object/Behaviour.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Get();
  static bool Exists();

  // Scenes.
  Scene* CreateScene(std::string name);
  // Destroys the scene's objects at once (with their disable and destroy hooks).
  void RemoveScene(Scene* scene);
  Scene* FindScene(std::string_view name) const;
  Scene* activeScene() const { return active_; }
  void SetActiveScene(Scene* scene) { if (scene) active_ = scene; }
  Scene* persistentScene() const { return persistent_; }
  Scene* templateScene() const { return templates_; }
  // Loaded scenes the game can see (not the template store); the persistent one last.
  std::vector<Scene*> scenes() const;

  // Objects. New objects go into the active scene, active, at the origin.
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  SceneObject* CreateObjectIn(std::string name, Scene* scene);
  // An object in the template store: it exists, but never becomes active.
  SceneObject* CreateTemplateObject(std::string name);
  // Deferred: the object (or component) goes at the end of the frame.
  static void Destroy(Object* object);
  void DestroyImmediate(Object* object);
  void FlushDestroyed();
  void DontDestroyOnLoad(SceneObject* object);
  // Moves a root object into another scene.
  void MoveToScene(SceneObject* object, Scene* scene);

  // An active object by name, or by a path of names from a root ("Canvas/Game/Controls").
  SceneObject* Find(std::string_view path) const;
  // Any object (active or not) by path from the roots of the visible scenes.
  SceneObject* FindAny(std::string_view path) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  // Any live object by instance id, templates included.
  SceneObject* FindById(int instanceId) const {
    auto it = objects_.find(instanceId);
    return it == objects_.end() ? nullptr : it->second.get();
  }
  template <class T> T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& [id, o] : objects_) {
      if (o->isTemplate_ || o->destroying_) continue;
      if (!includeInactive && !o->activeInHierarchy_) continue;
      if (auto* c = o->template GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (auto& [id, o] : objects_) {
      if (o->isTemplate_ || o->destroying_) continue;
      if (!includeInactive && !o->activeInHierarchy_) continue;
      o->template GetComponents<T>(out);
    }
  }
  template <class F> void ForEachObject(F&& f) const {
    for (auto& [id, o] : objects_)
      if (!o->isTemplate_) f(o.get());
  }
  size_t objectCount() const { return objects_.size(); }

  // The frame's lifecycle passes, called by the runtime.
  void RunStarts();
  void RunFixedUpdates();
  void RunUpdates();
  void RunLateUpdates();
  void RunGUI();
  // OnApplicationQuit for every enabled behaviour of an active object, in
  // execution order, whether or not it has started; returns how many heard it.
  int RunApplicationQuit();
  // Live behaviours in execution order (for facilities that dispatch their own hooks).
  template <class F> void ForEachLiveBehaviour(F&& f) {
    ++iterating_;
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
      if (Behaviour* b = live_[i]; b && b->started_) f(b);
    --iterating_;
    Compact();
  }

  // Execution order per component type (lower first, default 0; ties keep creation order).
  static void SetExecutionOrder(std::type_index type, int order);
  static int ExecutionOrderOf(std::type_index type);

  // Facilities listen here: called when a behaviour stops being live (disabled,
  // deactivated or destroyed), and when any component is destroyed.
  std::vector<std::function<void(Behaviour*)>> onBehaviourStopped;
  std::vector<std::function<void(Component*)>> onComponentDestroyed;

  // Runs one hook, logging an exception with the object's name instead of letting it out.
  template <class F> static void Guard(Component* c, const char* hook, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      LogHookError(c, hook, e.what());
    } catch (...) {
      LogHookError(c, hook, "unknown exception");
    }
  }

 private:
  friend class SceneObject;
  friend class Component;
  static void LogHookError(Component* c, const char* hook, const char* what);
  void Activate(Component* c);    // the object became active in hierarchy
  void Deactivate(Component* c);  // the object stopped being active in hierarchy
  void GoLive(Component* c);
  void StopLive(Component* c);
  void AddLive(Behaviour* b);
  void RemoveLive(Behaviour* b);
  void Compact();
  void DestroyObjectNow(SceneObject* o);
  // Destroys the roots a scene has now, in order (objects made meanwhile stay).
  void DestroyRoots(Scene* scene);
  static void RemoveRoot(Scene* scene, SceneObject* o);
  void DestroyComponentNow(Component* c);
  template <class F> void RunPass(F&& f, const char* hook);

  std::map<int, std::unique_ptr<SceneObject>> objects_;
  std::vector<std::unique_ptr<Scene>> sceneStore_;
  Scene* active_ = nullptr;
  Scene* persistent_ = nullptr;
  Scene* templates_ = nullptr;
  int nextSceneHandle_ = 1;
  std::uint64_t nextSeq_ = 1;

  std::vector<Behaviour*> live_;  // sorted by (order, seq); null where removed mid-pass
  std::vector<Behaviour*> pendingLive_;
  std::vector<Behaviour*> startQueue_;
  int iterating_ = 0;
  bool needsCompact_ = false;
  std::vector<Ref<Object>> destroyQueue_;
};

// Shorthand used everywhere.
inline void Destroy(Object* o) { World::Destroy(o); }

}  // namespace engine
