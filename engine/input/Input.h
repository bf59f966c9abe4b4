#pragma once
// Raw input: keys, the mouse, touches, the cursor and the application's focus
// and pause. Read anywhere; it changes only at the start of a frame, when the
// input service applies what arrived since the last frame (device events from
// the window, or injected events from tests and replays). "Down" and "up" mean
// "this frame"; pixels have their origin at the bottom-left corner, y up.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Types.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  Vector2 rawPosition{0, 0};    // where the touch began
  Vector2 deltaPosition{0, 0};  // movement since the last frame
  float deltaTime = 0;          // seconds since the touch last changed
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
  bool fromMouse = false;  // the mouse standing in for a finger
};

enum class CursorLockMode { None, Locked, Confined };

class Input {
 public:
  // Keys.
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  // The device's back key; Escape on the desktop.
  static bool GetBackKeyDown() { return GetKeyDown(KeyCode::Escape); }

  // The mouse (buttons 0 left, 1 right, 2 middle).
  static Vector2 mousePosition();
  static Vector2 mouseDelta();        // pixels moved since the last frame (also while locked)
  static Vector2 mouseScrollDelta();  // wheel steps this frame, y up
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  // Touches active this frame, including ones that ended this frame. While no real
  // touch is down and the mouse stands in for a finger, the left button held is
  // touch 0.
  static int touchCount();
  static const Touch& GetTouch(int index);  // index in 0..touchCount()-1
  static const std::vector<Touch>& touches();
  static bool mouseStandsInForFinger();
  static void SetMouseStandsInForFinger(bool on);

  // The cursor. Locked hides it and keeps it at the window's centre (mouseDelta
  // still moves); Confined keeps it inside the window.
  static CursorLockMode cursorLockState();
  static void SetCursorLockState(CursorLockMode mode);
  static bool cursorVisible();
  static void SetCursorVisible(bool visible);

  // The application's focus and pause (the operating system sending it to the
  // background). Listeners and every declared OnApplicationFocus(bool) /
  // OnApplicationPause(bool) method hear each change.
  static bool hasFocus();
  static bool isPaused();
  static int AddFocusListener(std::function<void(bool)> listener);
  static int AddPauseListener(std::function<void(bool)> listener);
  static void RemoveListener(int id);

  // Injection: tests, replays and the device backend all come in through here.
  // Events queue up and take effect at the next frame's input phase, in order.
  static void InjectKey(KeyCode key, bool down);
  // False (and nothing queued) for a name that names no key.
  static bool InjectKey(std::string_view keyName, bool down);
  static void InjectMouseMove(Vector2 position);
  // Relative motion (a locked cursor reports only this).
  static void InjectMouseDelta(Vector2 delta);
  static void InjectMouseButton(int button, bool down);
  static void InjectScroll(Vector2 steps);
  // Began, Moved, Stationary, Ended or Canceled for one finger id.
  static void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
  static void InjectFocus(bool focused);
  static void InjectPause(bool paused);
  // Drops held keys, buttons and touches (the window lost focus, a test starts).
  static void ReleaseAll();

  // The frame loop's side.
  struct Driver {
    // Forgets every key, button, touch and queued event (listeners stay).
    static void Reset();
    // Applies the queued events for the frame now starting (Time::frameCount()).
    static void BeginFrame();
    // The device backend applies cursor changes through this.
    static void SetCursorBackend(std::function<void(CursorLockMode, bool visible)> apply);
  };
};

// "Began", "Moved", "Stationary", "Ended", "Canceled" (any case); false for anything else.
bool TouchPhaseFromName(std::string_view name, TouchPhase& out);

namespace input {
// One event of a replay file, applied at the next frame's input phase. kind is
// "key" (name, down), "mouse" (button id, down, at x, y), "mousemove" (x, y),
// "touch" (finger id, phase, x, y), "axis" (name, value) or "button" (name, down).
// An unknown key name, touch phase or kind is logged and skipped.
void ApplyReplayEvent(std::string_view kind, const std::string& name, int id, const std::string& phase, bool down,
                      float value, float x, float y);
// The virtual axis and button events queued by ApplyReplayEvent, applied by the
// input service right after the raw input.
void ApplyQueuedVirtualEvents();
}  // namespace input

}  // namespace engine
