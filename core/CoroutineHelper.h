#pragma once
// Ready-made routine bodies: delays, waits on a condition, per-frame and timed
// repeats. Each operation only builds the routine; the caller starts it, on its
// own behaviour or on the shared Instance():
//
//   engine::StartRoutine(this, CoroutineHelper::Delay(2.0f, [this] { Open(); }));
//
// An empty callback is skipped.
#include "engine/routine/Routine.h"

#include <functional>
#include <type_traits>

class CoroutineHelper : public engine::Behaviour {
 public:
  // A carrier for routines that belong to nobody in particular; made on first use.
  static CoroutineHelper* Instance();

  // Waits `delay` seconds (unscaled real time when ingoreTimescale, else game time), then calls back.
  static engine::Routine Delay(float delay, std::function<void()> callback, bool ingoreTimescale = false);
  template <class T>
  static engine::Routine Delay(float delay, std::type_identity_t<std::function<void(T)>> callback, T value,
                               bool ingoreTimescale = false) {
    if (ingoreTimescale) co_await engine::WaitForSecondsRealtime(delay);
    else co_await engine::WaitForSeconds(delay);
    if (callback) callback(value);
  }

  // Tests the condition once per frame; calls back once it is true.
  static engine::Routine DelayUntil(std::function<bool()> condition, std::function<void()> callback);
  template <class T>
  static engine::Routine DelayUntil(std::function<bool()> condition,
                                    std::type_identity_t<std::function<void(T)>> callback, T value) {
    co_await engine::WaitUntil(std::move(condition));
    if (callback) callback(value);
  }

  // `count` times: waits one frame, then calls back.
  static engine::Routine RepeatPerFrame(int count, std::function<void()> callback);
  template <class T>
  static engine::Routine RepeatPerFrame(int count, std::type_identity_t<std::function<void(T)>> callback, T value) {
    for (int i = 0; i < count; ++i) {
      co_await engine::NextFrame();
      if (callback) callback(value);
    }
  }

  static engine::Routine RepeatPerTimespan(int count, float interval, std::function<void()> callback);
  static engine::Routine RepeatJobInCertainTimeSpan(float span, float interval, std::function<void()> callback);
  // Calls back when the condition came true or the span ran out, whichever is first.
  static engine::Routine WaitUntilInCertainTimespan(float span, std::function<bool()> condition,
                                                    std::function<void()> callback);

 private:
  static inline engine::Ref<CoroutineHelper> instance;
};
