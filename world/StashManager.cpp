/*
 * Gathers scene objects into one list, then files them by sector, so that a change of active
 * sectors switches just the objects of those sectors. Data passes from ObjectsToManage to
 * objectsMap: UpdateObjects fills the first and Start files its contents in the second, so
 * gathering has to come before Start. From then on SectorManager's events drive the switching,
 * through a file-wide reference to the registered manager.
 */
#include "world/StashManager.h"

#include <algorithm>
#include <unordered_set>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "world/PseudoDynamicObject.h"
#include "world/SectorManager.h"

ENGINE_REFLECT(StashManager, engine::Behaviour) {
  t.Field("RootCity", &StashManager::RootCity);
  t.Field("ObjectsToManage", &StashManager::ObjectsToManage);
  t.Field("ManagedTypes", &StashManager::ManagedTypes);
  t.Property<int>("managedCount", [](const StashManager& m) { return m.ManagedCount(); }, [](StashManager&, int) {});
  t.Method("UpdateObjects", &StashManager::UpdateObjects);
}

ENGINE_REFLECT(StashHelper, engine::Behaviour) { t.Method("UpdateObjects", &StashHelper::UpdateObjects); }

namespace {
engine::Ref<StashManager> registered;
}

// A search result is kept in registered, so later calls skip the search; a search that finds
// nothing is repeated on the next call.
StashManager* StashManager::Instance() {
  if (StashManager* m = registered.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  StashManager* found = engine::World::Get().FindObjectOfType<StashManager>(true);
  registered.Reset(found);
  return found;
}

// The first manager to wake keeps the registration; a second one leaves it alone.
void StashManager::Awake() {
  if (!registered.Get()) registered.Reset(this);
}

// The comparison keeps the end of a second manager from unregistering the first.
void StashManager::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}

// Merges rather than replaces: live entries already in ObjectsToManage come first in their old
// order, new finds follow, and a repeated call adds nothing twice.
void StashManager::UpdateObjects() {
  std::vector<engine::SceneObject*> found;
  int props = 0;
  if (engine::SceneObject* root = RootCity.Get()) {
    std::vector<PseudoDynamicObject*> list;
    root->GetComponentsInChildren<PseudoDynamicObject>(list, true);
    // An object that is switched off itself is left out; once filed, it would be switched on along
    // with its sector.
    for (PseudoDynamicObject* p : list)
      if (p->gameObject()->activeSelf()) found.push_back(p->gameObject());
    props = static_cast<int>(found.size());
  }
  if (engine::World::Exists()) {
    for (const std::string& type : ManagedTypes) {
      const engine::reflect::TypeInfo* info = engine::reflect::Registry::Find(type);
      if (!info) continue;  // a kind this build does not have yet
      engine::World::Get().ForEachObject([&](engine::SceneObject* o) {
        if (!o->activeSelf()) return;
        // One matching component is enough. An object that also matches another type is pushed
        // again and dropped by the set below.
        for (const auto& c : o->components())
          if (info->isInstance(c.get())) {
            found.push_back(o);
            return;
          }
      });
    }
  }
  std::unordered_set<const engine::SceneObject*> have;
  std::vector<engine::Ref<engine::SceneObject>> next;
  for (const auto& r : ObjectsToManage)
    if (engine::SceneObject* o = r.Get(); o && have.insert(o).second) next.emplace_back(o);
  int added = 0;
  for (engine::SceneObject* o : found)
    if (have.insert(o).second) {
      next.emplace_back(o);
      ++added;
    }
  ObjectsToManage = std::move(next);
  engine::log::Info("Added {0}/{1} Managing objects found. \nManaging objects: {2}", added, props, ObjectsToManage.size());
}

void StashManager::Start() {
  SectorManager* sectors = SectorManager::TryInstance();
  if (!sectors) {
    engine::log::Error("{}: StashManager needs a SectorManager in the scene", gameObject()->name);
    return;
  }
  std::vector<int> active = sectors->GetAllActiveSectors();
  const int count = sectors->SectorLineCount * sectors->SectorLineCount;
  // With SectorLineCount 4 there are 17 slots: sectors 0 to 15 take slots 1 to 16, and -1 takes
  // slot 0.
  objectsMap.assign(static_cast<size_t>(count) + 1, {});
  managed = 0;
  for (const auto& r : ObjectsToManage) {
    engine::SceneObject* o = r.Get();
    if (!o) continue;
    const int s = sectors->GetSector(o->transform()->position());
    objectsMap[static_cast<size_t>(s + 1)].emplace_back(o);
    ++managed;
    // An object off the grid goes off here unless the active list holds -1.
    o->SetActive(std::find(active.begin(), active.end(), s) != active.end());
  }
  // The listeners hold nothing (the multicast copies a handler on every call):
  // they reach the registered manager, and none once it is gone.
  if (!registered.Get()) registered.Reset(this);
  sectors->AddOnActivateListener([](std::span<const int> s) {
    if (StashManager* m = registered.Get()) m->SectorsToUnstash(s);
  });
  sectors->AddOnDeactivateListener([](std::span<const int> s) {
    if (StashManager* m = registered.Get()) m->SectorsToStash(s);
  });
  ObjectsToManage.clear();
}

void StashManager::ToggleSectorsObjects(std::span<const int> sectors, bool toggle) {
  for (int s : sectors) {
    const size_t slot = static_cast<size_t>(s + 1);
    // Numbers below -1 or past the grid are ignored. Before Start the map is empty, so nothing is
    // switched.
    if (s < -1 || slot >= objectsMap.size()) continue;
    for (const auto& r : objectsMap[slot])
      if (engine::SceneObject* o = r.Get()) o->SetActive(toggle);  // a destroyed one is skipped
  }
}

// The span looks straight into objectsMap: it must not be kept across Start, which refills the
// map, and its references may have lost their object.
std::span<const engine::Ref<engine::SceneObject>> StashManager::ObjectsIn(int sector) const {
  const size_t slot = static_cast<size_t>(sector + 1);
  if (sector < -1 || slot >= objectsMap.size()) return {};
  return objectsMap[slot];
}

void StashHelper::UpdateObjects() {
  if (StashManager* m = gameObject()->GetComponent<StashManager>()) m->UpdateObjects();
}
