/*
 * Runs coroutine routines and delayed method calls on behalf of behaviours. Awaiting a value
 * inside a routine only records a wait in its promise. The scheduler's passes (after update, after
 * a fixed step, at end of frame) test that wait and resume the routine when it is due. Stopping
 * and cancelling merely set flags, and the passes drop flagged entries once their loop is over, so
 * user code may start or stop things from inside a pass. The free functions at the end forward to
 * the current scheduler, which must exist first.
 */
#include "engine/routine/Routine.h"

#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace engine {
namespace routine {
namespace {
Scheduler* current = nullptr;
// Passes of the end-of-frame and fixed-step resumptions: a wait made before a
// pass began is due in it, a wait made during it waits for the next one.
std::uint64_t endPass = 0, fixedPass = 0;
}  // namespace

// A repeat of zero or less means a single call, and due is in Time::time() seconds. ownerKey is
// only compared, never dereferenced, so cancelling works even when owner no longer resolves.
struct Scheduler::Invocation {
  Ref<Behaviour> owner;
  const Behaviour* ownerKey;
  std::string method;
  double due;
  float repeat;
  bool cancelled = false;
};

// The state owns the coroutine frame. A frame may only be destroyed while suspended, which is why
// Resume holds its own reference during the run.
State::~State() {
  if (handle) handle.destroy();
}

Scheduler::Scheduler() {
  current = this;
  // The listeners are added only if the World already exists here. They capture this, so the
  // destructor has to neutralise them.
  if (World::Exists()) {
    auto& w = World::Get();
    listenerIndex_ = static_cast<int>(w.onBehaviourStopped.size());
    // Stopping a behaviour ends its routines but leaves its pending invokes; destroying it ends
    // both.
    w.onBehaviourStopped.push_back([this](Behaviour* b) { StopAll(b); });
    w.onComponentDestroyed.push_back([this](Component* c) {
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        StopAll(b);
        CancelInvokes(b, nullptr);
      }
    });
  }
}

Scheduler::~Scheduler() {
  if (World::Exists() && listenerIndex_ >= 0) {
    auto& w = World::Get();
    // The slot is overwritten rather than erased, because erasing would shift the indices of
    // listeners added later.
    w.onBehaviourStopped[listenerIndex_] = [](Behaviour*) {};
    if (static_cast<size_t>(listenerIndex_) < w.onComponentDestroyed.size())
      w.onComponentDestroyed[listenerIndex_] = [](Component*) {};
  }
  // Handles can outlive the scheduler, so the states are marked first and those handles then
  // report not running.
  for (auto& s : running_) s->running = false;
  running_.clear();
  if (current == this) current = nullptr;
}

Scheduler* Scheduler::Current() { return current; }

// Runs the routine up to its first wait before returning. An empty routine gives an empty handle;
// one that is running or finished is left as it is. A routine that was stopped part way continues
// from where it was suspended, whatever it was waiting for.
RoutineHandle Scheduler::Start(Behaviour* owner, Routine routine, std::string name) {
  auto s = routine.state();
  if (!s) return {};
  RoutineHandle h(s);
  if (s->running || s->handle.done()) return h;
  if (!owner || !owner->gameObject()->activeInHierarchy()) {
    log::Warning("routine \"{}\" could not start: its object {} is inactive", name,
                 owner ? owner->gameObject()->name : std::string("(none)"));
    return h;
  }
  s->owner.Reset(owner);
  s->name = std::move(name);
  s->running = true;
  // A routine stopped this frame may still be listed until the next pass.
  if (std::find(running_.begin(), running_.end(), s) == running_.end()) running_.push_back(s);
  Resume(s);
  return h;
}

// Advances a routine by one step, then deals with the outcome: it failed, finished, was stopped
// during the step, or now waits on a child.
void Scheduler::Resume(const std::shared_ptr<State>& s) {
  auto keep = s;  // the routine may stop itself, or its owner, while it runs
  s->handle.resume();
  auto& p = s->handle.promise();
  if (p.error) {
    std::exception_ptr e = p.error;
    // An exception also ends the coroutine, so after logging control falls into the done branch
    // and a waiting parent continues as after a normal finish.
    p.error = nullptr;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      log::Error("{}: exception in routine \"{}\": {}", s->owner ? s->owner->gameObject()->name : "?", s->name, ex.what());
    } catch (...) {
      log::Error("routine \"{}\" failed", s->name);
    }
  }
  if (s->handle.done()) {
    const bool wasRunning = s->running;
    s->running = false;
    // The parent is woken only if it still waits on this very child; it may have been stopped or
    // have moved on. It continues within this call, without losing a frame.
    if (auto parent = s->parent.lock(); wasRunning && parent && parent->running &&
                                        parent->handle.promise().wait.kind == WaitKind::Child &&
                                        parent->handle.promise().wait.child == s) {
      parent->handle.promise().wait = {};
      Resume(parent);
    }
    return;
  }
  if (!s->running) return;
  if (p.wait.kind == WaitKind::Child) {
    auto child = p.wait.child;
    // Nothing to wait for, so the routine goes on at once instead of staying in a wait that Due
    // never reports as over.
    if (!child || child->handle.done()) {
      p.wait = {};
      Resume(s);
      return;
    }
    child->parent = s;
    if (!child->running) {
      // The child takes its parent's owner and name, so StopAll and StopNamed reach both.
      child->owner = s->owner;
      child->name = s->name;
      child->running = true;
      if (std::find(running_.begin(), running_.end(), child) == running_.end()) running_.push_back(child);
      Resume(child);
    }
  }
}

// Tells whether a wait ends in this phase. Timed and conditional waits also need a later frame
// than the one they began in, so a wait of 0 seconds made in frame 10 ends in frame 11 at the
// earliest.
bool Scheduler::Due(State& s, WaitKind phase) {
  auto& w = s.handle.promise().wait;
  const int frame = Time::frameCount();
  switch (w.kind) {
    case WaitKind::None: return phase == WaitKind::None && frame > w.frame;
    case WaitKind::Seconds: return phase == WaitKind::None && frame > w.frame && Time::time() >= w.until;
    case WaitKind::Realtime: return phase == WaitKind::None && frame > w.frame && Time::unscaledTime() >= w.until;
    case WaitKind::Frames: return phase == WaitKind::None && frame >= w.frame + w.frames;
    case WaitKind::EndOfFrame: return phase == WaitKind::EndOfFrame && endPass > w.until;
    case WaitKind::FixedUpdate: return phase == WaitKind::FixedUpdate && fixedPass > w.until;
    // Without a condition this waits until the routine is stopped, whereas While without one ends
    // on the next frame.
    case WaitKind::Until: return phase == WaitKind::None && frame > w.frame && w.condition && w.condition();
    case WaitKind::While: return phase == WaitKind::None && frame > w.frame && !(w.condition && w.condition());
    case WaitKind::Custom: return phase == WaitKind::None && frame > w.frame && !(w.custom && w.custom->keepWaiting());
    // Child waits are not polled; Resume wakes the parent when the child finishes.
    case WaitKind::Child: return false;
  }
  return false;
}

void Scheduler::RunPhase(WaitKind phase) {
  // The count is fixed up front, so routines added during the pass are not visited until the next
  // one. The state is copied out below because an addition can reallocate the list.
  const size_t n = running_.size();
  for (size_t i = 0; i < n && i < running_.size(); ++i) {
    std::shared_ptr<State> s = running_[i];
    if (!s->running) continue;
    if (!s->owner) {
      s->running = false;
      continue;
    }
    if (Due(*s, phase)) {
      // Cleared before resuming, so the next await starts from an empty wait and an old one cannot
      // fire twice.
      s->handle.promise().wait = {};
      Resume(s);
    }
  }
  std::erase_if(running_, [](const std::shared_ptr<State>& s) { return !s->running; });
}

void Scheduler::AfterFixedStep() {
  ++fixedPass;
  RunPhase(WaitKind::FixedUpdate);
}

void Scheduler::EndOfFrame() {
  ++endPass;
  RunPhase(WaitKind::EndOfFrame);
}

void Scheduler::AfterUpdate() {
  RunPhase(WaitKind::None);
  const double now = Time::time();
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n && i < invokes_.size(); ++i) {
    if (invokes_[i].cancelled) continue;
    Behaviour* b = invokes_[i].owner.Get();
    if (!b) {
      invokes_[i].cancelled = true;
      continue;
    }
    if (now < invokes_[i].due) continue;
    // The called method may add invokes and reallocate the list, so its name is copied and entries
    // are reached by index, not by reference.
    const std::string method = invokes_[i].method;
    // Rescheduled before the call, so the method can cancel itself. The step is added to due, not
    // to now: due 2.0 with repeat 0.5, called at 2.3, is next due at 2.5, so lateness does not
    // build up.
    if (invokes_[i].repeat > 0) invokes_[i].due += invokes_[i].repeat;
    else invokes_[i].cancelled = true;
    bool found = false;
    World::Guard(b, "Invoke", [&] { found = reflect::Registry::Invoke(b, method); });
    if (!found) {
      log::Warning("{}: Invoke of \"{}\": no such method", b->gameObject()->name, method);
      if (i < invokes_.size()) invokes_[i].cancelled = true;
    }
  }
  std::erase_if(invokes_, [](const Invocation& v) { return v.cancelled; });
}

void Scheduler::Stop(const std::shared_ptr<State>& state) {
  if (!state || !state->running) return;
  state->running = false;
  // Follows the chain of waits: if A waits on B and B on C, stopping A stops all three.
  if (auto& w = state->handle.promise().wait; w.kind == WaitKind::Child && w.child) Stop(w.child);
}

void Scheduler::StopAll(const Behaviour* owner) {
  for (auto& s : running_)
    if (s->running && s->owner.Get() == owner) s->running = false;
  // Routines whose owner is already gone read as null and go on the next pass.
}

void Scheduler::StopNamed(const Behaviour* owner, const std::string& name) {
  for (auto& s : running_)
    if (s->running && s->owner.Get() == owner && s->name == name) s->running = false;
}

// A parent and the child it started both count, so one routine waiting on another gives 2.
int Scheduler::Count(const Behaviour* owner) const {
  int n = 0;
  for (auto& s : running_) n += s->running && s->owner.Get() == owner;
  return n;
}

// A negative delay counts as zero. The call still comes from AfterUpdate, never from here.
void Scheduler::AddInvoke(Behaviour* owner, const std::string& method, float delay, float repeat) {
  if (!owner) return;
  invokes_.push_back(Invocation{Ref<Behaviour>(owner), owner, method, Time::time() + std::max(0.0f, delay), repeat});
}

// A null method matches every invoke of the owner. Entries are only marked, since this can run
// from inside the AfterUpdate loop.
void Scheduler::CancelInvokes(const Behaviour* owner, const std::string* method) {
  for (auto& v : invokes_)
    if (v.ownerKey == owner && (!method || v.method == *method)) v.cancelled = true;
}

// A one-shot invoke is already marked when its method runs, so it reads as not pending from within
// that call.
bool Scheduler::Invoking(const Behaviour* owner, const std::string* method) const {
  for (auto& v : invokes_)
    if (!v.cancelled && v.ownerKey == owner && v.owner && (!method || v.method == *method)) return true;
  return false;
}

}  // namespace routine

using routine::Scheduler;
using routine::WaitKind;

Routine Routine::promise_type::get_return_object() { return Routine(Handle::from_promise(*this)); }

Routine::Routine(Handle h) : state_(std::make_shared<routine::State>()) { state_->handle = h; }

bool Routine::done() const { return !state_ || state_->handle.done(); }

namespace {
// Stamps the current frame, which Due compares against.
routine::Wait Begin(WaitKind k) {
  routine::Wait w;
  w.kind = k;
  w.frame = Time::frameCount();
  return w;
}
}  // namespace

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds v) {
  wait = Begin(WaitKind::Seconds);
  wait.until = Time::time() + v.seconds;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime v) {
  wait = Begin(WaitKind::Realtime);
  wait.until = Time::unscaledTime() + v.seconds;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = Begin(WaitKind::Frames);
  wait.frames = 1;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitFrames v) {
  wait = Begin(WaitKind::Frames);
  // At least one frame, so a count of 0 or less acts like NextFrame.
  wait.frames = std::max(1, v.frames);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForEndOfFrame) {
  wait = Begin(WaitKind::EndOfFrame);
  // Stores the pass number, not a time. A wait made after pass 4 stores 4 and ends in pass 5; one
  // made during pass 5 stores 5 and ends in pass 6.
  wait.until = static_cast<double>(routine::endPass);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForFixedUpdate) {
  wait = Begin(WaitKind::FixedUpdate);
  wait.until = static_cast<double>(routine::fixedPass);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil v) {
  wait = Begin(WaitKind::Until);
  wait.condition = std::move(v.condition);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitWhile v) {
  wait = Begin(WaitKind::While);
  wait.condition = std::move(v.condition);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(std::shared_ptr<CustomWait> v) {
  wait = Begin(WaitKind::Custom);
  wait.custom = std::move(v);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(Routine child) {
  wait = Begin(WaitKind::Child);
  // The wait shares the child's state, so the Routine object itself may go away. The child is
  // started by Resume once the parent has suspended.
  wait.child = child.state();
  return {};
}

bool RoutineHandle::running() const { return state_ && state_->running; }

namespace {
Scheduler& S() {
  Scheduler* s = Scheduler::Current();
  if (!s) throw std::logic_error("no routine scheduler: create an engine::Runtime first");
  return *s;
}
}  // namespace

// Started without a name, so stopping by method name does not find it.
RoutineHandle StartRoutine(Behaviour* owner, Routine routine) { return S().Start(owner, std::move(routine), {}); }

// Calls the method through the registry to obtain its routine, then starts that under the method's
// name, which is what StopRoutine by name matches.
RoutineHandle StartRoutine(Behaviour* owner, const std::string& methodName) {
  std::any result;
  if (!owner || !reflect::Registry::Invoke(owner, methodName, {}, &result)) {
    log::Warning("StartRoutine: no routine method \"{}\"", methodName);
    return {};
  }
  // The pointer form of any_cast gives null instead of throwing when the method returned nothing
  // or another type.
  auto* r = std::any_cast<Routine>(&result);
  if (!r) {
    log::Warning("StartRoutine: \"{}\" does not return a routine", methodName);
    return {};
  }
  return S().Start(owner, std::move(*r), methodName);
}

void StopRoutine(Behaviour*, const RoutineHandle& handle) { S().Stop(handle.state()); }
void StopRoutine(Behaviour*, const Routine& routine) { S().Stop(routine.state()); }
void StopRoutine(Behaviour* owner, const std::string& methodName) { S().StopNamed(owner, methodName); }
void StopAllRoutines(Behaviour* owner) { S().StopAll(owner); }
int RunningRoutineCount(const Behaviour* owner) { return S().Count(owner); }

void Invoke(Behaviour* owner, const std::string& method, float delay) { S().AddInvoke(owner, method, delay, 0); }
void InvokeRepeating(Behaviour* owner, const std::string& method, float delay, float repeatRate) {
  S().AddInvoke(owner, method, delay, repeatRate);
}
void CancelInvoke(Behaviour* owner) { S().CancelInvokes(owner, nullptr); }
void CancelInvoke(Behaviour* owner, const std::string& method) { S().CancelInvokes(owner, &method); }
bool IsInvoking(const Behaviour* owner) { return S().Invoking(owner, nullptr); }
bool IsInvoking(const Behaviour* owner, const std::string& method) { return S().Invoking(owner, &method); }

}  // namespace engine
