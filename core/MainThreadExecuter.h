#pragma once
// The queue of callbacks handed to the main thread (by the channel SDK's
// callbacks and the toast display). Safe to call Run from any thread; the
// callbacks run in this component's update, at most RunsPerFrame a frame, in
// the order they were queued. One executer lives across scene loads; a later
// one removes its own object.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

#include <deque>
#include <functional>
#include <mutex>

class MainThreadExecuter : public engine::Behaviour {
 public:
  int RunsPerFrame = 5;

  void Awake() override;
  void Update() override;

  static MainThreadExecuter* Instance() { return instance.Get(); }
  void Run(std::function<void()> callback);
  size_t Pending() const;

 private:
  static inline engine::Ref<MainThreadExecuter> instance;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> runnables;
};
