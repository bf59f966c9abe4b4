#pragma once
// A replay: a timed list of input events applied at frame numbers.
//   { "events": [ { "frame": 0, "key": "W", "down": true },
//                 { "frame": 10, "axis": "Horizontal", "value": 0.5 },
//                 { "frame": 20, "button": "Jump", "down": true },
//                 { "frame": 30, "touch": 0, "phase": "began", "x": 100, "y": 200 },
//                 { "frame": 40, "mouse": 0, "down": true, "x": 640, "y": 360 } ] }
#include "engine/reflect/Json.h"

#include <string>
#include <vector>

namespace bayside {

struct ReplayEvent {
  enum class Kind { Key, Mouse, MouseMove, Touch, Axis, Button } kind;
  int frame = 0;
  std::string name;  // key, axis or button name
  int id = 0;        // touch id or mouse button
  std::string phase;  // touches: began, moved, stationary, ended, canceled
  bool down = false;
  float value = 0, x = 0, y = 0;
};

class Replay {
 public:
  // Throws std::runtime_error with the file and the event's index for a malformed event.
  static Replay Load(const std::string& path);
  static Replay Parse(const engine::Json& j, const std::string& where);
  // Applies the events of this frame (frames count from 0).
  void Apply(int frame);
  const std::vector<ReplayEvent>& events() const { return events_; }

 private:
  std::vector<ReplayEvent> events_;  // sorted by frame, stable
  size_t next_ = 0;
};

}  // namespace bayside
