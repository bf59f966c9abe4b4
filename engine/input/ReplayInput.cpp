/*
 * Turns recorded input events into engine input. ApplyReplayEvent picks an action by the kind
 * text: key, mouse and touch events are injected at once, while virtual axis and button events
 * wait in a shared queue until ApplyQueuedVirtualEvents applies them in arrival order. An unknown
 * kind, key or touch phase is logged and skipped, so the replay goes on.
 */
#include <set>
#include <vector>

#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"

namespace engine::input {
namespace {

struct VirtualEvent {
  bool axis;
  std::string name;
  bool down;
  float value;
};

std::vector<VirtualEvent>& Queue() {
  static std::vector<VirtualEvent> q;
  return q;
}

}  // namespace

void ApplyReplayEvent(std::string_view kind, const std::string& name, int id, const std::string& phase, bool down,
                      float value, float x, float y) {
  if (kind == "key") {
    if (!Input::InjectKey(name, down)) log::Warning("replay: unknown key \"{}\" skipped", name);
  } else if (kind == "mouse") {
    Input::InjectMouseMove({x, y});
    Input::InjectMouseButton(id, down);
  } else if (kind == "mousemove") {
    Input::InjectMouseMove({x, y});
  } else if (kind == "touch") {
    TouchPhase p;
    if (!TouchPhaseFromName(phase, p))
      log::Warning("replay: unknown touch phase \"{}\" skipped", phase);
    else
      Input::InjectTouch(id, p, {x, y});
  } else if (kind == "axis") {
    Queue().push_back({true, name, false, value});
  } else if (kind == "button") {
    Queue().push_back({false, name, down, 0});
  } else {
    log::Warning("replay: unknown input event kind \"{}\" skipped", kind);
  }
}

void ApplyQueuedVirtualEvents() {
  // Kept between calls so that an unregistered axis is reported once per name, not on each of its
  // events.
  static std::set<std::string> warned;
  std::vector<VirtualEvent> events;
  // The swap empties the queue first; an event queued while these are applied waits for the next
  // call.
  events.swap(Queue());
  for (auto& e : events) {
    if (!e.axis) {
      if (e.down)
        CrossPlatformInput::SetButtonDown(e.name);
      else
        CrossPlatformInput::SetButtonUp(e.name);
    } else if (!CrossPlatformInput::SetAxis(e.name, e.value) && warned.insert(e.name).second) {
      log::Warning("replay: no control has registered the virtual axis \"{}\"; its value is not set", e.name);
    }
  }
}

}  // namespace engine::input
