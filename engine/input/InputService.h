#pragma once
// The input facility's part in the frame: at the input phase it reads the
// window's events (when a window exists; headless runs see only injected
// input), applies the frame's raw input, then feeds the desktop bindings into
// the virtual axes and buttons.
#include <functional>

#include "engine/input/DesktopBindings.h"
#include "engine/runtime/Runtime.h"

union SDL_Event;

namespace engine {

class InputService : public Service {
 public:
  InputService();
  ~InputService() override;
  void OnPhase(Phase phase) override;

  // Replaces the bindings (tests; a settings screen).
  void SetBindings(DesktopBindings bindings);
  DesktopBindings& bindings() { return bindings_; }

  // Other facilities (the window) see every device event the input service reads.
  static int AddEventListener(std::function<void(const SDL_Event&)> listener);
  static void RemoveEventListener(int id);

 private:
  void PollDevice();
  DesktopBindings bindings_;
};

}  // namespace engine
