#include "core/PoolEventProcessor.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <exception>

void PoolEventProcessor::AddBeforeReturnToPoolEvent(engine::SceneObject* obj, PoolEvent callback) {
  if (!obj) return;
  auto& list = beforeReturnToPoolEvent[obj->GetInstanceID()];
  if (std::find(list.begin(), list.end(), callback) != list.end()) return;
  list.push_back(std::move(callback));
}

void PoolEventProcessor::InvokeBeforeReturnToPoolEvents(engine::SceneObject* obj) {
  if (!obj) return;
  auto it = beforeReturnToPoolEvent.find(obj->GetInstanceID());
  if (it == beforeReturnToPoolEvent.end() || it->second.empty()) return;
  // Map values keep their address when the map grows, so a callback may register
  // on other objects meanwhile; the count is read again before every call.
  std::vector<PoolEvent>& list = it->second;
  for (size_t i = 0; i < list.size(); ++i) {
    const PoolEvent callback = list[list.size() - 1 - i];
    if (!callback) continue;
    try {
      callback(obj);
    } catch (const std::exception& e) {
      engine::log::Error("{}\n  in a before-return callback of {}", e.what(), obj->name);
    } catch (...) {
      engine::log::Error("unknown exception\n  in a before-return callback of {}", obj->name);
    }
  }
  list.clear();
}
