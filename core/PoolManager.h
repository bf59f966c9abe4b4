#pragma once
// The object pool. Everything that comes and goes during play is taken from
// here and returned here; pools are keyed by template name and made on first
// use. A pooled object is made once, parked inactive under its pool's wrapper,
// handed out, and parked again; the pool never destroys it.
//
//   auto* boom = PoolManager::Instance()->GetFromPool(explosionTemplate, at, rot);
//   PoolManager::Instance()->AddBeforeReturnEvent(boom, {this, &Spawner::Forget});
//   PoolManager::Instance()->ReturnToPoolWithDelay(boom, 3.0f);
//
// Components that reset their state implement IInitable.
#include "core/IInitable.h"
#include "core/PoolEventProcessor.h"
#include "core/SlowUpdateProc.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

class PoolManager : public engine::Behaviour {
 public:
  // Fixed by the game's rules.
  static constexpr int DefaultInitialCount = 2;
  static constexpr int DefaultMaximumCount = 100;
  static constexpr int RefillCount = 3;
  static constexpr float RefillPeriod = 0.6f;
  static constexpr float DebugDumpPeriod = 10.0f;

  using PoolEvent = PoolEventProcessor::PoolEvent;
  using VacantList = std::vector<engine::Ref<engine::SceneObject>>;

  struct PoolConfig {
    engine::Ref<const engine::SceneObject> Prefab;
    int InitialCount = DefaultInitialCount;
    int MaximumCount = DefaultMaximumCount;
    // The template's components that implement IInitable, one entry per
    // component: its type, and its registration (null when data cannot name it).
    struct InitableType {
      std::type_index type;
      const engine::reflect::TypeInfo* info;
    };
    std::vector<InitableType> InitableComponents;
    engine::Ref<engine::SceneObject> Wrapper;
    int ItemsInUse = 0;
    std::string Name;
    VacantList* Vacant = nullptr;  // this pool's list in `storage`
    // UI elements keep their local placement when moved between parents.
    bool IsRect = false;
  };

  struct PoolFillRequest {
    VacantList* VacantObjects;
    PoolConfig* Config;
    int ToFillCount;
  };

  bool IsDebug = false;
  std::vector<engine::Ref<engine::SceneObject>> DebugArray;
  int TotalItemsCount = 0;
  int ItemInUseCount = 0;

  // The registered manager; throws when there is none or it has been destroyed.
  static PoolManager* Instance();

  void Awake() override;
  void FixedUpdate() override;

  // Makes the pool for the template unless one of that name exists.
  void InitPoolingPrefab(const engine::SceneObject* prefab, int initialCount);
  void InitPoolingPrefab(const engine::Component* prefab, int initialCount);

  engine::SceneObject* GetFromPool(const engine::SceneObject* prefab);
  engine::SceneObject* GetFromPool(const engine::SceneObject* prefab, const engine::Vector3& position,
                                   const engine::Quaternion& rotation);
  // Takes from an existing pool only.
  engine::SceneObject* GetFromPoolNotInitable(const std::string& poolName, const engine::Vector3& position,
                                              const engine::Quaternion& rotation);

  // Typed forms: take from the pool of the component's object (or of the
  // template's component of type T) and hand back the copy's component T.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  T* GetFromPool(const T* prefab) {
    return GetFromPool(prefab, engine::Vector3(0), engine::Quaternion(1, 0, 0, 0));
  }
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  T* GetFromPool(const T* prefab, const engine::Vector3& position, const engine::Quaternion& rotation) {
    if (!prefab) throw std::invalid_argument("PoolManager: no template given");
    return GetFromPool(prefab->gameObject(), position, rotation)->template GetComponent<T>();
  }
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  T* GetFromPool(const engine::SceneObject* prefab) {
    if (!prefab) throw std::invalid_argument("PoolManager: no template given");
    const T* component = prefab->GetComponent<T>();
    if (!component) throw std::invalid_argument("PoolManager: template " + prefab->name + " lacks the asked component");
    return GetFromPool(component);
  }
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  T* GetFromPoolNotInitable(const std::string& poolName, const engine::Vector3& position,
                            const engine::Quaternion& rotation) {
    return GetFromPoolNotInitable(poolName, position, rotation)->template GetComponent<T>();
  }

  // False for null or for an object no pool handed out (the caller destroys it
  // then); true, with nothing changed, for an object already parked here.
  bool ReturnToPool(engine::SceneObject* obj);
  bool ReturnToPool(engine::Component* obj);
  // Returns after `timeDelay` seconds of game time, through a routine on the
  // manager (so it stalls while paused and dies if the manager is deactivated).
  bool ReturnToPoolWithDelay(engine::SceneObject* obj, float timeDelay);
  bool ReturnToPoolWithDelay(engine::Component* obj, float timeDelay);

  // One-shot: runs before the object's next return. False when it is not taken.
  bool AddBeforeReturnEvent(engine::SceneObject* obj, PoolEvent callback);
  bool AddBeforeReturnEvent(engine::Component* obj, PoolEvent callback);

  // The template of a taken object; null otherwise.
  const engine::SceneObject* PrefabOf(const engine::SceneObject* obj) const;

  // The components T of the taken objects, in taking order, as many as fit.
  template <class T>
  int GetItemInUse(std::span<T*> items) const {
    int written = 0;
    for (const auto& ref : activeItems) {
      if (written >= static_cast<int>(items.size())) break;
      if (engine::SceneObject* o = ref.Get())
        if (T* c = o->GetComponent<T>()) items[written++] = c;
    }
    return written;
  }

  // Read-outs of a pool's state, for tools and checks.
  const PoolConfig* FindPool(const std::string& poolName) const;
  int VacantCount(const std::string& poolName) const;
  const std::deque<PoolFillRequest>& FillRequests() const { return fillRequests; }

 private:
  struct Item {
    engine::Ref<engine::SceneObject> object;
    PoolConfig* config;
    bool taken = false;
    bool returning = false;
    // The taking time, kept only for objects taken while IsDebug.
    bool debugTracked = false;
    float takenAt = 0;
  };

  void CreateObject(PoolConfig& config, VacantList& vacant);
  int Grow(PoolConfig& config, VacantList& vacant);
  void Refill();
  void DebugDump();
  void Init(engine::SceneObject* obj, const PoolConfig& config);
  void DeInit(engine::SceneObject* obj, const PoolConfig& config);
  engine::Routine DelayedReturn(engine::Ref<engine::SceneObject> obj, float timeDelay);

  static inline engine::Ref<PoolManager> instance;

  std::unordered_map<std::string, VacantList> storage;
  // Every object a pool made, by instance id; `taken` marks the ones in use.
  std::unordered_map<int, Item> items;
  std::vector<engine::Ref<engine::SceneObject>> activeItems;
  std::unordered_map<std::string, PoolConfig> poolConfigsByName;
  std::deque<PoolFillRequest> fillRequests;
  PoolEventProcessor eventProcessor;
  std::optional<SlowUpdateProc> slowUpdateProc;
  std::optional<SlowUpdateProc> autoFillUpdateProc;
};
