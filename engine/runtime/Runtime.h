#pragma once
// The runtime: owns the world and runs the frame.
//
// Each frame, in this order:
//   1. Input            services poll input (touches, keys, virtual axes)
//   2. while a fixed step is due (none at time scale 0):
//        behaviours' FixedUpdate, then Phase::FixedStep (the physics step and
//        its contact and trigger callbacks), then Phase::AfterFixedStep
//        (routines waiting for the fixed step)
//   3. Start for behaviours that have not started, then every Update
//   4. Phase::AfterUpdate  routines and delayed method calls that are due
//   5. Phase::Animate      animators: state machines, root motion, IK
//   6. every LateUpdate
//   7. Phase::Render       cameras by depth, UI canvases, the immediate-mode GUI
//   8. Phase::EndOfFrame   routines waiting for the end of the frame; then the
//      frame's destroyed objects are removed; then Phase::Cleanup (scene loads
//      take effect, audio is updated)
#include "engine/object/World.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class Phase { Input, FixedStep, AfterFixedStep, AfterUpdate, Animate, Render, EndOfFrame, Cleanup };

struct RuntimeOptions {
  bool headless = true;
  int width = 1280, height = 720;
  bool fullscreen = false;
  // Headless runs use this fixed frame delta.
  float fixedFrameDelta = 1.0f / 60.0f;
  std::uint64_t seed = 12345;
  std::string prefsPath;  // empty: the user's data folder
};

// A facility taking part in the frame. Facilities register a factory (see
// ENGINE_SERVICE); every runtime creates one of each linked facility.
class Service {
 public:
  virtual ~Service() = default;
  virtual void OnPhase(Phase) {}
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Get();
  static bool Exists();

  World& world() { return *world_; }
  const RuntimeOptions& options() const { return options_; }

  // One frame with the given unscaled delta (the fixed frame delta when negative).
  void Step(float delta = -1);
  void StepFrames(int frames);
  // Seconds of game time at the fixed frame delta.
  void StepSeconds(float seconds);

  // A service of a type, or null.
  template <class T> T* GetService() const {
    for (auto& s : services_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  Service* AddService(std::unique_ptr<Service> service, int order = 0);

  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }
  // Play is over: every enabled behaviour of an active object hears
  // OnApplicationQuit while the world and every facility are still whole. Runs
  // once (later calls, and the destructor after a call, do nothing); returns
  // how many behaviours heard it.
  int Quit();
  bool quitHooksRun() const { return quitHooksRun_; }

  using Factory = std::function<std::unique_ptr<Service>(Runtime&)>;
  // Lower orders are created first and run first in each phase.
  static bool RegisterFactory(const char* name, int order, Factory factory);

 private:
  void RunPhase(Phase p);
  RuntimeOptions options_;
  std::unique_ptr<World> world_;
  std::vector<std::unique_ptr<Service>> services_;
  std::vector<int> serviceOrder_;
  bool quit_ = false;
  bool quitHooksRun_ = false;
};

}  // namespace engine

#define ENGINE_SERVICE_CAT2(a, b) a##b
#define ENGINE_SERVICE_CAT(a, b) ENGINE_SERVICE_CAT2(a, b)
// Registers a facility's service: ENGINE_SERVICE("physics", 100, [](engine::Runtime& r) { ... });
#define ENGINE_SERVICE(Name, Order, ...)                                             \
  [[maybe_unused]] static const bool ENGINE_SERVICE_CAT(engineService_, __LINE__) = \
      ::engine::Runtime::RegisterFactory(Name, Order, __VA_ARGS__)
