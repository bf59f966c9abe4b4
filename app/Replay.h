#pragma once
// A replay: a timed list of input events applied at frame numbers.
//   { "events": [ { "frame": 0, "key": "W", "down": true },
//                 { "frame": 10, "axis": "Horizontal", "value": 0.5 },
//                 { "frame": 20, "button": "Jump", "down": true },
//                 { "frame": 30, "touch": 0, "phase": "began", "x": 100, "y": 200 },
//                 { "frame": 40, "mouse": 0, "down": true, "x": 640, "y": 360 },
//                 { "frame": 50, "teleport": "Port South Quay" },
//                 { "frame": 60, "teleport": [383.6, 10, -36.2] } ] }
// Frames count from 0 and fit the frame counter; axis values are clamped to
// -1..1; key names are the engine's key names, button names the virtual buttons
// the game knows (see CheckButtons). A teleport puts the hero on the ground at a
// named place of the city or under a point, through the scene's CheatManager.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Json.h"

namespace bayside {

struct ReplayEvent {
  enum class Kind { Key, Mouse, MouseMove, Touch, Axis, Button, Teleport } kind;
  int frame = 0;
  int index = 0;      // its place in the file, for messages
  std::string name;   // key, axis or button name; a teleport's place or "x y z"
  int id = 0;         // touch id or mouse button
  std::string phase;  // touches: began, moved, stationary, ended, canceled
  bool down = false;
  float value = 0, x = 0, y = 0;
};

class Replay {
 public:
  static constexpr int MaxTouchId = 99;
  static constexpr int MouseButtons = 3;
  // Pixel coordinates beyond this are no screen's.
  static constexpr double MaxCoordinate = 1e6;

  // Throws std::runtime_error with the file and the event's index for a malformed event.
  static Replay Load(const std::string& path);
  static Replay Parse(const engine::Json& j, const std::string& where);
  // Throws, naming the file and the event, for a button that `known` does not know.
  void CheckButtons(const std::function<bool(std::string_view)>& known, const std::string& knownList) const;
  // Applies the events of this frame (frames count from 0).
  void Apply(int frame);
  const std::vector<ReplayEvent>& events() const { return events_; }

  // What a teleport event does with its place or "x y z" (the game sets it).
  void SetTeleport(std::function<void(const std::string&)> teleport) { teleport_ = std::move(teleport); }

 private:
  std::string where_;
  std::function<void(const std::string&)> teleport_;
  std::vector<ReplayEvent> events_;  // sorted by frame, stable
  size_t next_ = 0;
};

}  // namespace bayside
