#pragma once
// Keyboard and mouse bindings that feed the virtual axes and buttons on the
// desktop, so the game plays without a touch screen. Read from
// data/input/bindings.json:
//
//   { "mouseStandsInForFinger": true,
//     "axes": [ { "name": "Horizontal", "positive": ["D", "RightArrow"], "negative": ["A", "LeftArrow"],
//                 "speed": 0 },
//               { "name": "Mouse X", "mouse": "x", "sensitivity": 0.1, "register": true } ],
//     "buttons": [ { "name": "Jump", "keys": ["Space"], "mouseButtons": [] } ] }
//
// A key axis moves toward +1 / -1 / 0 at "speed" per second (0: at once). It
// writes the axis only while its keys are held or it is returning to 0, so an
// on-screen stick that owns the same axis keeps its value otherwise. An axis
// with "register" is registered by the bindings themselves (the mouse look
// axes, which no widget owns); other axes are fed only while some control has
// registered them, so a hidden control panel's axes still read 0.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/CrossPlatformInput.h"
#include "engine/input/KeyCode.h"
#include "engine/reflect/Json.h"

namespace engine {

class DesktopBindings {
 public:
  struct Axis {
    std::string name;
    std::vector<KeyCode> positive, negative;
    int mouseAxis = -1;  // 0 x, 1 y, 2 scroll; -1 for a key axis
    float sensitivity = 1;
    float speed = 0;
    bool registerOwn = false;
    // Run-time.
    std::shared_ptr<CrossPlatformInput::VirtualAxis> own;
    float value = 0;
  };
  struct Button {
    std::string name;
    std::vector<KeyCode> keys;
    std::vector<int> mouseButtons;
    bool held = false;
  };

  DesktopBindings() = default;
  ~DesktopBindings();
  DesktopBindings(DesktopBindings&&) = default;
  DesktopBindings& operator=(DesktopBindings&&);

  // Throws std::runtime_error naming the file and the entry for bad data.
  static DesktopBindings FromJson(const Json& j, const std::string& file);
  static DesktopBindings Load(const std::string& path);

  // Registers the axes the bindings own (a taken name is logged and then only fed).
  void Attach();
  // Unregisters them.
  void Detach();
  // Once a frame, after the raw input has been read.
  void Apply(float unscaledDelta);

  bool mouseStandsInForFinger() const { return mouseStandsInForFinger_; }
  const std::vector<Axis>& axes() const { return axes_; }
  const std::vector<Button>& buttons() const { return buttons_; }

 private:
  std::vector<Axis> axes_;
  std::vector<Button> buttons_;
  bool mouseStandsInForFinger_ = true;
};

}  // namespace engine
