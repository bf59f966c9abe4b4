#pragma once
// Keeps one current routine for its owner: setting a new one stops the old one,
// setting the one that already runs changes nothing, and the current routine can
// be stopped and later resumed where it left off.
//
//   CoroutineSetuper walk(this);   // routines start and stop on this behaviour
//   walk.SetCoroutine(EnumeratorCreater(this, &Agent::Walk), true);
//
// "Running" is the engine's own view of the handle: a routine that has finished,
// or that stopped with its owner, no longer counts, so its creator can start it
// again.
#include "core/Delegate.h"
#include "engine/routine/Routine.h"

#include <functional>

class CoroutineSetuper {
 public:
  using CoroutineConverter = std::function<engine::RoutineHandle(engine::Routine)>;
  using CoroutineAction = std::function<void(engine::RoutineHandle)>;
  using EnumeratorCreater = Delegate<engine::Routine()>;

  CoroutineSetuper(CoroutineConverter converter, CoroutineAction breaker);
  // Routines start on this behaviour and are stopped there.
  explicit CoroutineSetuper(engine::Behaviour* owner);

  // The running routine, or an empty handle.
  engine::RoutineHandle CurrentCoroutine() const { return IsRunning() ? _currentCoroutine : engine::RoutineHandle(); }
  const engine::Routine& CurrentEnumerator() const { return _currentEnumerator; }
  const EnumeratorCreater& CurrentCreater() const { return _currentCreater; }

  void SetCoroutine(const engine::RoutineHandle& coroutine);
  void SetCoroutine(engine::Routine enumerator, bool start);
  void SetCoroutine(EnumeratorCreater creater, bool start);

  void Reset();
  void Stop();
  void Continue();

  CoroutineConverter Converter;
  CoroutineAction Breaker;

 private:
  bool IsRunning() const { return _currentCoroutine && _currentCoroutine.running(); }
  void StopCurrent();

  EnumeratorCreater _currentCreater;
  engine::Routine _currentEnumerator;
  engine::RoutineHandle _currentCoroutine;
};
