/*
 * Builds routines that suspend on engine waits or on shared job objects and then run a callback.
 * Nothing here starts them: the caller hands the returned routine to an owner, and Instance()
 * supplies a behaviour that can be that owner. The per-frame repeat loops in its own body, while
 * the timed repeats leave both waiting and calling to their job.
 */
#include "core/CoroutineHelper.h"

#include "core/RepeatJobInCertainTimespan.h"
#include "core/RepeatJobPerTimespan.h"
#include "core/WaitUntilInCertaiTime.h"
#include "engine/reflect/Registry.h"

#include <memory>

ENGINE_REFLECT(CoroutineHelper, engine::Behaviour) {}

CoroutineHelper* CoroutineHelper::Instance() {
  if (CoroutineHelper* h = instance.Get()) return h;
  auto& world = engine::World::Get();
  // A component already in the world is preferred, so a new carrier is made only when the search
  // finds none.
  CoroutineHelper* h = world.FindObjectOfType<CoroutineHelper>();
  if (!h) h = world.CreateObject("CoroutineHelper")->AddComponent<CoroutineHelper>();
  instance.Reset(h);
  return h;
}

// Parameters are taken by value: a routine's body outlives the call that built it.

engine::Routine CoroutineHelper::Delay(float delay, std::function<void()> callback, bool ingoreTimescale) {
  if (ingoreTimescale) co_await engine::WaitForSecondsRealtime(delay);
  else co_await engine::WaitForSeconds(delay);
  if (callback) callback();
}

engine::Routine CoroutineHelper::DelayUntil(std::function<bool()> condition, std::function<void()> callback) {
  co_await engine::WaitUntil(std::move(condition));
  if (callback) callback();
}

engine::Routine CoroutineHelper::RepeatPerFrame(int count, std::function<void()> callback) {
  for (int i = 0; i < count; ++i) {
    // The wait comes before the call, so even the first call follows a wait; a count of zero or
    // less makes no call.
    co_await engine::NextFrame();
    if (callback) callback();
  }
}

engine::Routine CoroutineHelper::RepeatPerTimespan(int count, float interval, std::function<void()> callback) {
  co_await std::make_shared<RepeatJobPerTimespan>(std::move(callback), count, interval);
}

engine::Routine CoroutineHelper::RepeatJobInCertainTimeSpan(float span, float interval,
                                                            std::function<void()> callback) {
  co_await std::make_shared<RepeatJobInCertainTimespan>(std::move(callback), interval, span);
}

engine::Routine CoroutineHelper::WaitUntilInCertainTimespan(float span, std::function<bool()> condition,
                                                            std::function<void()> callback) {
  // The job is given no callback, so the call below follows whichever way the wait ended.
  co_await std::make_shared<WaitUntilInCertaiTime>(std::move(condition), span);
  if (callback) callback();
}
