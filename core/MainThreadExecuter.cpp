/*
 * Moves callbacks from other threads into the component's update through a deque guarded by one
 * mutex: Run appends at the back, Update takes from the front.
 */
#include "core/MainThreadExecuter.h"

#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(MainThreadExecuter, engine::Behaviour) { t.Field("RunsPerFrame", &MainThreadExecuter::RunsPerFrame); }

void MainThreadExecuter::Awake() {
  if (MainThreadExecuter* first = instance.Get(); first && first != this) {
    engine::World::Destroy(gameObject());
    // Returning here leaves the first executer registered, so work already queued on it still
    // runs.
    return;
  }
  engine::World::Get().DontDestroyOnLoad(gameObject());
  instance.Reset(this);
}

void MainThreadExecuter::Run(std::function<void()> callback) {
  if (!callback) return;
  std::lock_guard lock(mutex_);
  runnables.push_back(std::move(callback));
}

size_t MainThreadExecuter::Pending() const {
  std::lock_guard lock(mutex_);
  return runnables.size();
}

void MainThreadExecuter::Update() {
  // With RunsPerFrame at 5, twelve waiting callbacks take three updates: 5, 5 and 2.
  for (int i = 0; i < RunsPerFrame; ++i) {
    std::function<void()> next;
    {
      std::lock_guard lock(mutex_);
      if (runnables.empty()) return;
      next = std::move(runnables.front());
      runnables.pop_front();
    }
    // Run outside the lock: a callback may queue more work.
    try {
      next();
    } catch (const std::exception& e) {
      engine::log::Error("MainThreadExecuter: a queued callback failed: {}", e.what());
    }
  }
}
