/*
 * Lends out copies of template objects and takes them back for reuse, with one pool per template
 * name. InitPoolingPrefab builds a pool; GetFromPool takes a parked copy, activates it and
 * initialises its IInitable components; ReturnToPool runs the before-return callbacks, deactivates
 * the copy, de-initialises it and parks it again. The items map, keyed by instance id, ties each
 * copy to its pool's config and tells whether it is out. A take that empties a pool queues a fill
 * request, which the fixed update works off gradually. Instance throws until a manager's Awake has
 * run.
 */
#include "core/PoolManager.h"

#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"

#include <algorithm>

ENGINE_REFLECT(PoolManager, engine::Behaviour) { t.Field("IsDebug", &PoolManager::IsDebug); }

namespace {
const engine::Vector3 kOrigin(0, 0, 0);
const engine::Quaternion kIdentity(1, 0, 0, 0);

bool HasRectTransform(const engine::SceneObject* o) {
  // Looked up by name once and kept, even when nothing is found, so the type has to be registered
  // before the first pool is built.
  static const engine::reflect::TypeInfo* rect = engine::reflect::Registry::Find("RectTransform");
  if (!rect || !rect->isInstance) return false;
  for (const auto& c : o->components())
    if (rect->isInstance(c.get())) return true;
  return false;
}

}  // namespace

PoolManager* PoolManager::Instance() {
  PoolManager* m = instance.Get();
  if (!m) throw std::runtime_error("PoolManager is not initialized");
  return m;
}

void PoolManager::Awake() {
  // A second manager does not take over: objects already hold the first one's pools.
  if (!instance) instance.Reset(this);
  slowUpdateProc.emplace([this] { DebugDump(); }, DebugDumpPeriod);
  autoFillUpdateProc.emplace([this] { Refill(); }, RefillPeriod);
}

void PoolManager::FixedUpdate() {
  if (slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
  if (autoFillUpdateProc) autoFillUpdateProc->ProceedOnFixedUpdate();
}

void PoolManager::InitPoolingPrefab(const engine::Component* prefab, int initialCount) {
  if (!prefab) throw std::invalid_argument("PoolManager: no template given");
  InitPoolingPrefab(prefab->gameObject(), initialCount);
}

void PoolManager::InitPoolingPrefab(const engine::SceneObject* prefab, int initialCount) {
  if (!prefab) throw std::invalid_argument("PoolManager: no template given");
  const std::string& name = prefab->name;
  // Pools are told apart by name alone: a second template with the same name shares the first
  // one's pool, and a later initialCount has no effect.
  if (storage.contains(name)) return;
  if (name.find("(Clone)") != std::string::npos) throw std::runtime_error("Prefab based objects are only allowed");

  PoolConfig config;
  config.Prefab.Reset(prefab);
  config.InitialCount = initialCount;
  config.Name = name;
  config.IsRect = HasRectTransform(prefab);
  // Config, items and fill requests refer to one another by plain pointer, so entries of storage
  // and poolConfigsByName must stay in place while any of them is in use.
  config.Vacant = &storage[name];
  // Every IInitable counts, whether or not data can name its type.
  for (const auto& owned : prefab->components()) {
    const engine::Component* c = owned.get();
    if (dynamic_cast<const IInitable*>(c))
      config.InitableComponents.push_back({std::type_index(typeid(*c)), engine::reflect::Registry::Of(c)});
  }

  engine::SceneObject* wrapper = engine::World::Get().CreateObject(name + "_Pool", transform());
  wrapper->transform()->SetPosition(kOrigin);
  config.Wrapper.Reset(wrapper);

  VacantList& vacant = *config.Vacant;
  // A negative count is raised to zero first, since casting it to size_t would ask for an enormous
  // reserve.
  vacant.reserve(static_cast<size_t>(std::max(0, initialCount)));
  // The config is moved into the map before any object is made, because CreateObject stores its
  // address in each item; the address of the local would dangle.
  PoolConfig& stored = poolConfigsByName[name] = std::move(config);
  for (int i = 0; i < initialCount; ++i) CreateObject(stored, vacant);
}

void PoolManager::CreateObject(PoolConfig& config, VacantList& vacant) {
  const engine::SceneObject* prefab = config.Prefab.Get();
  if (!prefab) throw std::runtime_error("PoolManager: the template of pool " + config.Name + " is gone");
  engine::SceneObject* o = engine::Instantiate(prefab);
  // If the wrapper has been destroyed, the copy is parked directly under the manager.
  o->transform()->SetParent(config.Wrapper.Get() ? config.Wrapper->transform() : transform(), !config.IsRect);
  o->transform()->SetPosition(kOrigin);
  o->SetActive(false);
  items.emplace(o->GetInstanceID(), Item{engine::Ref<engine::SceneObject>(o), &config});
  vacant.emplace_back(o);
  ++TotalItemsCount;
  // Every object the pools own may be out at once: the room is made while making
  // an object allocates anyway, so handing one out never does.
  if (activeItems.capacity() < static_cast<size_t>(TotalItemsCount))
    activeItems.reserve(std::max(static_cast<size_t>(TotalItemsCount), 2 * activeItems.capacity()));
}

// Makes at most one object and returns how many were made. With a maximum of 10, ten in use gives
// a warning and 0; seven in use and three parked gives 0 without a warning; seven in use and two
// parked makes one.
int PoolManager::Grow(PoolConfig& config, VacantList& vacant) {
  // A parked object someone else destroyed no longer counts.
  std::erase_if(vacant, [](const engine::Ref<engine::SceneObject>& r) { return !r; });
  if (config.ItemsInUse >= config.MaximumCount) {
    engine::log::Warning("PoolManager: pool, named {} exceed maximum object count {}", config.Name,
                         config.MaximumCount);
    return 0;
  }
  // Parked objects count toward the maximum too, but a pool that has them is
  // not short of anything: it quietly makes none.
  const int total = static_cast<int>(vacant.size()) + config.ItemsInUse;
  if (total >= config.MaximumCount) return 0;
  CreateObject(config, vacant);
  return 1;
}

engine::SceneObject* PoolManager::GetFromPool(const engine::SceneObject* prefab) {
  return GetFromPool(prefab, kOrigin, kIdentity);
}

engine::SceneObject* PoolManager::GetFromPool(const engine::SceneObject* prefab, const engine::Vector3& position,
                                              const engine::Quaternion& rotation) {
  // Does nothing when the pool exists; otherwise the first take builds it with the default count.
  InitPoolingPrefab(prefab, DefaultInitialCount);
  return GetFromPoolNotInitable(prefab->name, position, rotation);
}

engine::SceneObject* PoolManager::GetFromPoolNotInitable(const std::string& poolName, const engine::Vector3& position,
                                                         const engine::Quaternion& rotation) {
  auto vacantIt = storage.find(poolName);
  if (vacantIt == storage.end()) throw std::runtime_error("No such pool named " + poolName);
  VacantList& vacant = vacantIt->second;
  PoolConfig& config = poolConfigsByName.at(poolName);

  while (!vacant.empty() && !vacant.back()) vacant.pop_back();
  if (vacant.empty()) Grow(config, vacant);
  // Reached when the pool is at its maximum and Grow made nothing, so callers have to expect an
  // exception here as well as for an unknown name.
  if (vacant.empty()) throw std::runtime_error("No such pool named " + poolName);

  // Taken from the back, where ReturnToPool appends, so the object returned last is the first to
  // be reused.
  engine::SceneObject* o = vacant.back().Get();
  o->transform()->SetParent(nullptr, !config.IsRect);
  o->transform()->SetPositionAndRotation(position, rotation);

  Item& item = items.at(o->GetInstanceID());
  item.taken = true;
  item.debugTracked = IsDebug;
  if (IsDebug) item.takenAt = static_cast<float>(engine::Time::timeSinceLevelLoad());
  activeItems.emplace_back(o);

  vacant.pop_back();
  // Taking the last parked object orders RefillCount more in advance, so that later takes need not
  // build their copy on the spot.
  if (vacant.empty()) fillRequests.push_back(PoolFillRequest{&vacant, &config, RefillCount});
  ++config.ItemsInUse;

  // The item is marked as taken and counted in its pool before any code on the object runs, so an
  // object that returns itself while being activated or initialised is recognised as being out.
  o->SetActive(true);
  Init(o, config);
  ++ItemInUseCount;
  return o;
}

void PoolManager::Init(engine::SceneObject* obj, const PoolConfig&) {
  // Every IInitable on the copy, listed for its template or added in code by the
  // copy's own components, whether or not data can name its type; each once.
  // By index, since Init may add components.
  for (size_t i = 0; i < obj->components().size(); ++i)
    if (auto* initable = dynamic_cast<IInitable*>(obj->components()[i].get())) initable->Init();
}

void PoolManager::DeInit(engine::SceneObject* obj, const PoolConfig&) {
  for (size_t i = 0; i < obj->components().size(); ++i)
    if (auto* initable = dynamic_cast<IInitable*>(obj->components()[i].get())) initable->DeInit();
}

bool PoolManager::ReturnToPool(engine::Component* obj) { return obj && ReturnToPool(obj->gameObject()); }

bool PoolManager::ReturnToPool(engine::SceneObject* obj) {
  if (!obj) return false;
  auto it = items.find(obj->GetInstanceID());
  // Returning an object that is already parked answers true, because it sits under this manager;
  // an object outside this hierarchy that the pools do not have out answers false.
  if (it == items.end() || !it->second.taken) return obj->transform()->IsChildOf(transform());
  Item& item = it->second;
  // A before-return callback that returns the object again must not park it twice.
  if (item.returning) return true;
  PoolConfig& config = *item.config;

  item.returning = true;
  // The callbacks run while the object is still active, in its place in the scene and marked as
  // taken. The returning flag stops a nested return at the check above.
  eventProcessor.InvokeBeforeReturnToPoolEvents(obj);
  obj->SetActive(false);
  --config.ItemsInUse;
  try {
    DeInit(obj, config);
  } catch (...) {
    item.returning = false;
    throw;
  }
  item.returning = false;

  item.taken = false;
  item.debugTracked = false;
  // A linear search, so the cost of a return grows with the number of objects that are out.
  auto active = std::find(activeItems.begin(), activeItems.end(), obj);
  if (active != activeItems.end()) activeItems.erase(active);

  config.Vacant->emplace_back(obj);
  obj->transform()->SetParent(config.Wrapper.Get() ? config.Wrapper->transform() : transform(), !config.IsRect);
  obj->transform()->SetPosition(kOrigin);
  --ItemInUseCount;
  return true;
}

bool PoolManager::ReturnToPoolWithDelay(engine::Component* obj, float timeDelay) {
  return obj && ReturnToPoolWithDelay(obj->gameObject(), timeDelay);
}

bool PoolManager::ReturnToPoolWithDelay(engine::SceneObject* obj, float timeDelay) {
  // The delay runs as a routine on this component, so an inactive manager refuses the request. The
  // caller then still has the object and must return it some other way.
  if (!obj || !gameObject()->activeInHierarchy()) return false;
  auto it = items.find(obj->GetInstanceID());
  if (it == items.end() || !it->second.taken) return false;
  engine::StartRoutine(this, DelayedReturn(engine::Ref<engine::SceneObject>(obj), timeDelay));
  return true;
}

engine::Routine PoolManager::DelayedReturn(engine::Ref<engine::SceneObject> obj, float timeDelay) {
  co_await engine::WaitForSeconds(timeDelay);
  // An object destroyed during the wait leaves an empty reference, and ReturnToPool answers false
  // to null.
  ReturnToPool(obj.Get());
}

bool PoolManager::AddBeforeReturnEvent(engine::Component* obj, PoolEvent callback) {
  return obj && AddBeforeReturnEvent(obj->gameObject(), std::move(callback));
}

bool PoolManager::AddBeforeReturnEvent(engine::SceneObject* obj, PoolEvent callback) {
  if (!obj) return false;
  auto it = items.find(obj->GetInstanceID());
  // Refused for a parked object, since the callback would otherwise wait in the list and run at
  // the end of somebody else's use.
  if (it == items.end() || !it->second.taken) return false;
  eventProcessor.AddBeforeReturnToPoolEvent(obj, std::move(callback));
  return true;
}

const engine::SceneObject* PoolManager::PrefabOf(const engine::SceneObject* obj) const {
  if (!obj) return nullptr;
  auto it = items.find(obj->GetInstanceID());
  // A parked copy gives null too: the template is reported only while the object is out.
  if (it == items.end() || !it->second.taken) return nullptr;
  return it->second.config->Prefab.Get();
}

const PoolManager::PoolConfig* PoolManager::FindPool(const std::string& poolName) const {
  auto it = poolConfigsByName.find(poolName);
  return it == poolConfigsByName.end() ? nullptr : &it->second;
}

int PoolManager::VacantCount(const std::string& poolName) const {
  auto it = storage.find(poolName);
  // The count may include parked objects destroyed elsewhere, which stay listed until a take or
  // Grow drops them.
  return it == storage.end() ? 0 : static_cast<int>(it->second.size());
}

// Makes at most one object per tick for all pools together, which spreads the cost of copying.
// Requests are served oldest first: one for 3 objects takes three ticks, and the next request
// waits behind it.
void PoolManager::Refill() {
  while (!fillRequests.empty()) {
    PoolFillRequest& request = fillRequests.front();
    const int added = Grow(*request.Config, *request.VacantObjects);
    if (added > 0) {
      request.ToFillCount -= added;
      if (request.ToFillCount <= 0) fillRequests.pop_front();
      return;
    }
    // A pool that cannot grow has warned once; its requests are dropped, since
    // left at the head they would hold back every other pool's refills for good.
    // Nothing was made, so the next request is served in this same tick.
    const PoolConfig* full = request.Config;
    // The config pointer is copied out beforehand, because erase_if moves and destroys the entry
    // that request refers to.
    std::erase_if(fillRequests, [full](const PoolFillRequest& r) { return r.Config == full; });
  }
}

void PoolManager::DebugDump() {
  if (!IsDebug) return;
  DebugArray.clear();
  std::string text;
  for (const auto& ref : activeItems) {
    engine::SceneObject* o = ref.Get();
    if (!o) continue;
    const Item& item = items.at(o->GetInstanceID());
    // Objects taken while IsDebug was off have no current takenAt, so they are left out of the
    // dump.
    if (!item.debugTracked) continue;
    DebugArray.push_back(ref);
    text += fmt::format("{} {}\n", item.takenAt, o->name);
  }
  // The game-wide debug switch gates every debug line.
  engine::log::Debug("ShowDebugs", "{}", text);
}
