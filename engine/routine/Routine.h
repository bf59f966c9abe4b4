#pragma once
// Resumable routines as C++20 coroutines, owned by a behaviour:
//
//   engine::Routine Door::Open() {
//     co_await engine::WaitForSeconds(0.5f);
//     ...
//     co_await engine::NextFrame();
//   }
//   engine::StartRoutine(this, Open());
//
// A routine runs at once up to its first wait. It stops when its owner is
// disabled, deactivated or destroyed. A stopped routine keeps its place: start
// the same Routine again and it goes on after its last wait.
#include "engine/object/Behaviour.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Routine;
namespace routine {
struct State;
}

// What a suspended routine waits for.
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
};
struct WaitForSecondsRealtime {  // unscaled time: runs while the game is paused
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
};
struct NextFrame {};
struct WaitFrames {
  int frames;
  explicit WaitFrames(int n) : frames(n) {}
};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
};
struct WaitWhile {
  std::function<bool()> condition;
  explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
};
// A wait object polled once per frame until keepWaiting() turns false.
class CustomWait {
 public:
  virtual ~CustomWait() = default;
  virtual bool keepWaiting() = 0;
};

namespace routine {
enum class WaitKind { None, Seconds, Realtime, Frames, EndOfFrame, FixedUpdate, Until, While, Custom, Child };
struct Wait {
  WaitKind kind = WaitKind::None;
  double until = 0;  // Seconds / Realtime
  int frames = 0;    // Frames: frames still to skip
  int frame = 0;     // the frame the wait began in
  std::function<bool()> condition;
  std::shared_ptr<CustomWait> custom;
  std::shared_ptr<State> child;
};
}  // namespace routine

class Routine {
 public:
  struct promise_type {
    routine::Wait wait;
    std::exception_ptr error;
    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitForSecondsRealtime w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitFrames w);
    std::suspend_always await_transform(WaitForEndOfFrame);
    std::suspend_always await_transform(WaitForFixedUpdate);
    std::suspend_always await_transform(WaitUntil w);
    std::suspend_always await_transform(WaitWhile w);
    std::suspend_always await_transform(std::shared_ptr<CustomWait> w);
    // Waiting on another routine runs it as a child; this one goes on when it ends.
    std::suspend_always await_transform(Routine child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h);
  bool valid() const { return state_ != nullptr; }
  bool done() const;
  const std::shared_ptr<routine::State>& state() const { return state_; }

 private:
  std::shared_ptr<routine::State> state_;
};

// A running routine, as returned by StartRoutine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<routine::State> s) : state_(std::move(s)) {}
  bool running() const;
  explicit operator bool() const { return state_ != nullptr; }
  bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }
  const std::shared_ptr<routine::State>& state() const { return state_; }

 private:
  std::shared_ptr<routine::State> state_;
};

RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
// By the name of a method declared to the registry that returns a Routine.
RoutineHandle StartRoutine(Behaviour* owner, const std::string& methodName);
void StopRoutine(Behaviour* owner, const RoutineHandle& handle);
void StopRoutine(Behaviour* owner, const Routine& routine);
// Stops the routines that were started by this method name.
void StopRoutine(Behaviour* owner, const std::string& methodName);
void StopAllRoutines(Behaviour* owner);
int RunningRoutineCount(const Behaviour* owner);

// Delayed and repeated method calls by name (game time).
void Invoke(Behaviour* owner, const std::string& method, float delay);
void InvokeRepeating(Behaviour* owner, const std::string& method, float delay, float repeatRate);
void CancelInvoke(Behaviour* owner);
void CancelInvoke(Behaviour* owner, const std::string& method);
bool IsInvoking(const Behaviour* owner);
bool IsInvoking(const Behaviour* owner, const std::string& method);

namespace routine {

// The scheduler; the runtime owns one and ticks it at its points of the frame.
class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  static Scheduler* Current();

  void AfterFixedStep();
  void AfterUpdate();  // routines and delayed calls that are due
  void EndOfFrame();

  RoutineHandle Start(Behaviour* owner, Routine routine, std::string name);
  void Stop(const std::shared_ptr<State>& state);
  void StopAll(const Behaviour* owner);
  void StopNamed(const Behaviour* owner, const std::string& name);
  int Count(const Behaviour* owner) const;

  void AddInvoke(Behaviour* owner, const std::string& method, float delay, float repeat);
  void CancelInvokes(const Behaviour* owner, const std::string* method);
  bool Invoking(const Behaviour* owner, const std::string* method) const;

 private:
  struct Invocation;
  void Resume(const std::shared_ptr<State>& s);
  bool Due(State& s, WaitKind phase);
  void RunPhase(WaitKind phase);
  std::vector<std::shared_ptr<State>> running_;
  std::vector<Invocation> invokes_;
  int listenerIndex_ = -1;
};

struct State {
  Routine::Handle handle;
  Ref<Behaviour> owner;
  std::string name;
  bool running = false;
  std::weak_ptr<State> parent;  // a routine waiting on this one
  ~State();
};

}  // namespace routine
}  // namespace engine
