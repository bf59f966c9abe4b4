/*
 * Tracks one routine at three levels: the creator that makes it, the routine itself and the handle
 * of its current run. The SetCoroutine overloads fill as many levels as they are given, after
 * Reset has stopped and cleared the previous ones. Starting and stopping go through Converter and
 * Breaker.
 */
#include "core/CoroutineSetuper.h"

CoroutineSetuper::CoroutineSetuper(CoroutineConverter converter, CoroutineAction breaker)
    : Converter(std::move(converter)), Breaker(std::move(breaker)) {}

CoroutineSetuper::CoroutineSetuper(engine::Behaviour* owner) {
  // Both lambdas hold a reference, not the raw pointer, so stopping after the owner is destroyed
  // does nothing.
  engine::Ref<engine::Behaviour> ref(owner);
  Converter = [ref](engine::Routine r) { return engine::StartRoutine(ref.Get(), std::move(r)); };
  Breaker = [ref](engine::RoutineHandle h) {
    if (ref) engine::StopRoutine(ref.Get(), h);
  };
}

void CoroutineSetuper::SetCoroutine(const engine::RoutineHandle& coroutine) {
  if (coroutine == _currentCoroutine) return;
  Reset();
  _currentCoroutine = coroutine;
}

void CoroutineSetuper::SetCoroutine(engine::Routine enumerator, bool start) {
  if (enumerator.state() == _currentEnumerator.state()) return;
  Reset();
  _currentEnumerator = std::move(enumerator);
  if (start && Converter) _currentCoroutine = Converter(_currentEnumerator);
}

void CoroutineSetuper::SetCoroutine(EnumeratorCreater creater, bool start) {
  // The same creator is ignored only while its routine runs; once finished or stopped, it builds a
  // fresh one.
  if (creater == _currentCreater && IsRunning()) return;
  Reset();
  _currentCreater = std::move(creater);
  if (start && _currentCreater) {
    _currentEnumerator = _currentCreater();
    if (Converter) _currentCoroutine = Converter(_currentEnumerator);
  }
}

void CoroutineSetuper::StopCurrent() {
  if (IsRunning() && Breaker) Breaker(_currentCoroutine);
  // Only the handle is dropped; the routine stays for Continue to start again.
  _currentCoroutine = {};
}

void CoroutineSetuper::Reset() {
  _currentCreater = nullptr;
  _currentEnumerator = {};
  StopCurrent();
}

void CoroutineSetuper::Stop() { StopCurrent(); }

void CoroutineSetuper::Continue() {
  if (!_currentEnumerator.valid() || IsRunning() || !Converter) return;
  _currentCoroutine = Converter(_currentEnumerator);
}
