#pragma once
// One-shot callbacks that owners of a pooled object register when they take it,
// run (newest first) just before the object goes back to its pool.
#include "core/Delegate.h"
#include "engine/object/SceneObject.h"

#include <unordered_map>
#include <vector>

class PoolEventProcessor {
 public:
  using PoolEvent = Delegate<void(engine::SceneObject*)>;

  // Appends the callback unless an equal one (same method on the same target) is listed.
  void AddBeforeReturnToPoolEvent(engine::SceneObject* obj, PoolEvent callback);
  // Runs the object's callbacks newest first and clears its list. A callback that
  // throws is logged and the pass goes on.
  void InvokeBeforeReturnToPoolEvents(engine::SceneObject* obj);

 private:
  // By instance id: ids are never reused, addresses may be. A list is kept
  // (emptied) once made, so owners that register every take reuse its storage.
  std::unordered_map<int, std::vector<PoolEvent>> beforeReturnToPoolEvent;
};
