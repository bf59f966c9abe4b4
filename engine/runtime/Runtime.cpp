/*
 * Builds the services from their registered factories, then drives the world and those services
 * through each frame in the order set by Step. One Runtime may exist at a time, and current points
 * to it so that Get can find it. services_ and serviceOrder_ are parallel vectors sorted by order:
 * RunPhase walks the services front to back, the destructor empties them from the back. StepFrames
 * reads quit_ between frames, so a frame that has begun runs to its end.
 */
#include "engine/runtime/Runtime.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace engine {
namespace {
Runtime* current = nullptr;

struct FactoryEntry {
  std::string name;
  int order;
  Runtime::Factory factory;
};
// A static inside the function is built on first use, so a factory registered during static
// initialisation finds the list ready, whatever the order of the source files.
std::vector<FactoryEntry>& Factories() {
  static std::vector<FactoryEntry> f;
  return f;
}

// The runtime's own scheduler of routines, kept beside the services.
struct RoutineService : Service {
  routine::Scheduler scheduler;
  void OnPhase(Phase p) override {
    switch (p) {
      case Phase::AfterFixedStep: scheduler.AfterFixedStep(); break;
      case Phase::AfterUpdate: scheduler.AfterUpdate(); break;
      case Phase::EndOfFrame: scheduler.EndOfFrame(); break;
      default: break;
    }
  }
};
}  // namespace

bool Runtime::RegisterFactory(const char* name, int order, Factory factory) {
  Factories().push_back({name, order, std::move(factory)});
  return true;
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
  if (current) throw std::logic_error("a Runtime already exists");
  Time::Driver::Reset();
  // A run with the same seed plays the same way.
  Random::Global().SetSeed(options_.seed);
  math::SetDeltaTimeSource(&Time::deltaTime);
  // A termination signal that arrived while the game was starting still ends the run.
  if (!app::Application::QuitSignal()) app::Application::ClearQuit();
  if (options_.headless) app::Application::SetScreen(options_.width, options_.height, 96);
  world_ = std::make_unique<World>();
  current = this;
  SceneManager::Reset();
  AddService(std::make_unique<RoutineService>(), 0);
  auto factories = Factories();
  // Stable, so facilities with equal orders keep the order they registered in. A factory that
  // returns null adds nothing, and one that throws is logged while the rest still start.
  std::stable_sort(factories.begin(), factories.end(), [](auto& a, auto& b) { return a.order < b.order; });
  for (auto& f : factories) {
    try {
      if (auto s = f.factory(*this)) AddService(std::move(s), f.order);
    } catch (const std::exception& e) {
      log::Error("the {} facility could not start: {}", f.name, e.what());
    }
  }
}

Runtime::~Runtime() {
  // A runtime that simply goes out of scope has ended play all the same.
  Quit();
  // Objects go first, while every facility they may call on still exists.
  world_.reset();
  while (!services_.empty()) services_.pop_back();
  SceneManager::Reset();
  // Cleared last, so Get still works in the destructors of objects and services.
  current = nullptr;
}

Runtime& Runtime::Get() {
  if (!current) throw std::logic_error("no Runtime exists");
  return *current;
}

bool Runtime::Exists() { return current != nullptr; }

Service* Runtime::AddService(std::unique_ptr<Service> service, int order) {
  // An equal order goes after those already there: adding 0 to {0, 100} gives index 1 and {0, 0,
  // 100}.
  auto pos = std::upper_bound(serviceOrder_.begin(), serviceOrder_.end(), order);
  const auto idx = pos - serviceOrder_.begin();
  serviceOrder_.insert(pos, order);
  Service* raw = service.get();
  services_.insert(services_.begin() + idx, std::move(service));
  return raw;
}

void Runtime::RunPhase(Phase p) {
  // Indexed, since an OnPhase that adds a service may reallocate the vector and would invalidate
  // an iterator.
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnPhase(p);
}

void Runtime::Step(float delta) {
  if (delta < 0) delta = options_.fixedFrameDelta;
  World& w = *world_;
  Time::Driver::BeginFrame(delta);
  RunPhase(Phase::Input);
  while (Time::Driver::NextFixedStep()) {
    w.RunFixedUpdates();
    RunPhase(Phase::FixedStep);
    RunPhase(Phase::AfterFixedStep);
    Time::Driver::EndFixedStep();
  }
  w.RunStarts();
  w.RunUpdates();
  RunPhase(Phase::AfterUpdate);
  RunPhase(Phase::Animate);
  w.RunLateUpdates();
  RunPhase(Phase::Render);
  RunPhase(Phase::EndOfFrame);
  w.FlushDestroyed();
  SceneManager::ProcessPending();
  RunPhase(Phase::Cleanup);
  if (app::Application::QuitRequested()) quit_ = true;
}

int Runtime::Quit() {
  if (quitHooksRun_) return 0;
  // Set before the hooks run, so a hook that calls Quit again gets 0 instead of starting them
  // over.
  quitHooksRun_ = true;
  quit_ = true;
  return world_->RunApplicationQuit();
}

void Runtime::StepFrames(int frames) {
  for (int i = 0; i < frames && !quit_; ++i) Step();
}

void Runtime::StepSeconds(float seconds) {
  // Rounds to the nearest frame: at 1/60, 0.51 s gives 30.6 + 0.5, cut to 31.
  const int frames = static_cast<int>(seconds / options_.fixedFrameDelta + 0.5f);
  StepFrames(frames);
}

}  // namespace engine
