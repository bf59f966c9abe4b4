#pragma once
// The control facade: all touch input reaches gameplay through these static
// reads of the named virtual axes and buttons that the on-screen widgets (and,
// on the desktop, the keyboard and mouse bindings) write.
#include <string_view>

namespace Game::GlobalComponent {

class Controls {
 public:
  static float GetAxis(std::string_view name);
  // Held.
  static bool GetButton(std::string_view name);
  // Went down this frame.
  static bool GetButtonDown(std::string_view name);
  // Went up this frame.
  static bool GetButtonUp(std::string_view name);
};

}  // namespace Game::GlobalComponent
