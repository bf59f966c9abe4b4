/*
 * Keeps the process-wide state of keys, mouse, touches, cursor and focus, and changes it from a
 * queue of injected events. The Inject calls only append; BeginFrame swaps the queue out, applies
 * it in order, rebuilds the touch list and then tells listeners about focus and pause changes.
 * Presses and releases are stored as the frame number in which they happened, so the Down and Up
 * queries just compare with Time::frameCount() and need no clearing. ReleaseAll and the cursor
 * setters are the exceptions that act at once.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string>

#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

constexpr int MouseButtons = 3;
// Marks a press or release that has not happened. Zero would not do, as it would look like a press
// in frame 0.
constexpr int Never = -1000000;
// A second tap counts toward a multi-tap within this time and distance of the last one.
constexpr double MultiTapSeconds = 0.3;
constexpr float MultiTapPixels = 30;

// One shape for all kinds: code holds the key, button or finger id, on holds down, focused or
// paused, and v holds a position, a movement or scroll steps.
struct Event {
  enum Kind { Key, MouseMove, MouseDelta, MouseButton, Scroll, TouchEvent, Focus, Pause } kind;
  int code = 0;
  bool on = false;
  Vector2 v{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

// changed is the time of the finger's last event, from which deltaTime is worked out.
struct RealTouch {
  Touch touch;
  double changed = 0;
};

struct Listener {
  bool focus;
  std::function<void(bool)> fn;
};

// real holds the fingers tracked across frames, while touches is the list shown to callers and is
// rebuilt by BuildTouches, possibly with the mouse as a finger. lastTapTime starts far in the past
// so that the first touch can't count as a second tap.
struct State {
  std::array<bool, KeyCount> keyHeld{};
  std::array<int, KeyCount> keyDown{}, keyUp{};
  std::array<bool, MouseButtons> mouseHeld{};
  std::array<int, MouseButtons> mouseDown{}, mouseUp{};
  Vector2 mousePos{0, 0}, mouseDelta{0, 0}, scroll{0, 0};
  std::vector<RealTouch> real;
  std::vector<Touch> touches;
  bool standIn = true;
  double mouseTouchChanged = 0;
  Vector2 mouseTouchStart{0, 0};
  double lastTapTime = -1e9;
  Vector2 lastTapPos{0, 0};
  int lastTapCount = 0;
  CursorLockMode lock = CursorLockMode::None;
  bool cursorVisible = true;
  std::function<void(CursorLockMode, bool)> cursorBackend;
  bool focus = true, paused = false;
  std::map<int, Listener> listeners;
  int nextListener = 1;
  std::vector<Event> queue, applying;

  State() {
    keyDown.fill(Never);
    keyUp.fill(Never);
    mouseDown.fill(Never);
    mouseUp.fill(Never);
  }
};

// Built on first use, so code that runs during static initialization can already register
// listeners.
State& S() {
  static State s;
  return s;
}

// Guards every array access by key; values of 0 or below are refused as well as those past the
// end.
bool ValidKey(KeyCode k) {
  const int i = static_cast<int>(k);
  return i > 0 && i < KeyCount;
}
bool ValidButton(int b) { return b >= 0 && b < MouseButtons; }

// Listeners are called first, in the order they were added because the map is sorted by rising id,
// and then the active objects get the message. Without a World only the listeners hear of it.
void Notify(bool focusEvent, bool value) {
  State& s = S();
  // Copied: a listener may remove itself.
  std::vector<std::function<void(bool)>> fns;
  for (auto& [id, l] : s.listeners)
    if (l.focus == focusEvent) fns.push_back(l.fn);
  for (auto& f : fns) f(value);
  if (!World::Exists()) return;
  const char* method = focusEvent ? "OnApplicationFocus" : "OnApplicationPause";
  std::vector<SceneObject*> targets;
  World::Get().ForEachObject([&](SceneObject* o) {
    if (o->activeInHierarchy()) targets.push_back(o);
  });
  for (auto* o : targets) reflect::Registry::SendMessage(o, method, reflect::Arg(value));
}

// Only what is held gets a release stamp, so GetKeyUp fires just for those keys. Touches are
// marked Canceled rather than removed; BeginFrame erases them at the start of the next frame.
void ReleaseHeld(State& s, int frame) {
  for (int i = 0; i < KeyCount; ++i)
    if (s.keyHeld[i]) {
      s.keyHeld[i] = false;
      s.keyUp[i] = frame;
    }
  for (int b = 0; b < MouseButtons; ++b)
    if (s.mouseHeld[b]) {
      s.mouseHeld[b] = false;
      s.mouseUp[b] = frame;
    }
  for (auto& t : s.real) t.touch.phase = TouchPhase::Canceled;
}

void ApplyTouch(State& s, const Event& e, int /*frame*/, double now) {
  // Finished touches are passed over, so a finger id that ends and begins again within one frame
  // gets a second entry instead of reviving the first.
  auto it = std::find_if(s.real.begin(), s.real.end(), [&](const RealTouch& t) {
    return t.touch.fingerId == e.code && t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Canceled;
  });
  TouchPhase phase = e.phase;
  if (it == s.real.end()) {
    // A finger first heard of mid-gesture starts there; an end of an unknown finger means nothing.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled || phase == TouchPhase::Stationary) return;
    phase = TouchPhase::Began;
  }
  if (phase == TouchPhase::Began) {
    // A second Began for a finger that is still down restarts it as a new touch.
    if (it != s.real.end()) s.real.erase(it);
    RealTouch t;
    t.touch.fingerId = e.code;
    t.touch.position = t.touch.rawPosition = e.v;
    t.touch.phase = TouchPhase::Began;
    // Taps at 1.0 s and 1.2 s within 30 pixels give counts 1 and 2, and another at 1.4 s gives 3.
    // After a longer pause or further away the count starts again at 1.
    const bool multi = now - s.lastTapTime <= MultiTapSeconds && glm::distance(e.v, s.lastTapPos) <= MultiTapPixels;
    t.touch.tapCount = multi ? s.lastTapCount + 1 : 1;
    s.lastTapTime = now;
    s.lastTapPos = e.v;
    s.lastTapCount = t.touch.tapCount;
    t.changed = now;
    s.real.push_back(t);
    return;
  }
  Touch& t = it->touch;
  t.deltaTime = static_cast<float>(now - it->changed);
  it->changed = now;
  // Added up because several moves may arrive in one frame: from x 10 to 14 to 20 gives 4 + 6 =
  // 10. BeginFrame sets it back to zero.
  t.deltaPosition += e.v - t.position;
  t.position = e.v;
  if (phase == TouchPhase::Moved && t.phase == TouchPhase::Began) return;  // still began this frame
  // An end replaces even Began, so a tap that starts and finishes within one frame is seen only as
  // Ended.
  if (phase != TouchPhase::Stationary) t.phase = phase;
}

// Must run after all events are applied, since it copies their final result. The mouse counts as a
// finger only while no real touch is listed, and a touch that ended this frame still is.
void BuildTouches(State& s, int frame, double now) {
  s.touches.clear();
  for (auto& t : s.real) s.touches.push_back(t.touch);
  if (!s.standIn || !s.real.empty()) return;
  const bool downNow = s.mouseDown[0] == frame, upNow = s.mouseUp[0] == frame;
  // The release frame counts too, so that the Ended phase can be seen.
  if (!s.mouseHeld[0] && !downNow && !upNow) return;
  Touch t;
  t.fingerId = 0;
  t.fromMouse = true;
  t.position = s.mousePos;
  t.deltaPosition = s.mouseDelta;
  if (downNow) {
    s.mouseTouchStart = s.mousePos;
    s.mouseTouchChanged = now;
    // Pressed and released within the same frame: the button is already up, so the touch goes
    // straight to Ended.
    t.phase = s.mouseHeld[0] ? TouchPhase::Began : TouchPhase::Ended;
  } else if (!s.mouseHeld[0]) {
    t.phase = TouchPhase::Ended;
  } else {
    t.phase = s.mouseDelta != Vector2(0, 0) ? TouchPhase::Moved : TouchPhase::Stationary;
  }
  // Stays at the point of the press for the whole drag, while position follows the mouse.
  t.rawPosition = s.mouseTouchStart;
  t.deltaTime = static_cast<float>(now - s.mouseTouchChanged);
  if (t.phase != TouchPhase::Stationary) s.mouseTouchChanged = now;
  s.touches.push_back(t);
}

}  // namespace

// Held is the state after all events of the frame, while Down and Up tell that an edge occurred in
// it. A key pressed and released between two frames gives GetKey false but both GetKeyDown and
// GetKeyUp true.
bool Input::GetKey(KeyCode k) { return ValidKey(k) && S().keyHeld[static_cast<int>(k)]; }
bool Input::GetKeyDown(KeyCode k) { return ValidKey(k) && S().keyDown[static_cast<int>(k)] == Time::frameCount(); }
bool Input::GetKeyUp(KeyCode k) { return ValidKey(k) && S().keyUp[static_cast<int>(k)] == Time::frameCount(); }
bool Input::anyKey() {
  const State& s = S();
  return std::any_of(s.keyHeld.begin(), s.keyHeld.end(), [](bool b) { return b; }) ||
         std::any_of(s.mouseHeld.begin(), s.mouseHeld.end(), [](bool b) { return b; });
}
bool Input::anyKeyDown() {
  const State& s = S();
  const int f = Time::frameCount();
  return std::any_of(s.keyDown.begin(), s.keyDown.end(), [f](int d) { return d == f; }) ||
         std::any_of(s.mouseDown.begin(), s.mouseDown.end(), [f](int d) { return d == f; });
}

Vector2 Input::mousePosition() { return S().mousePos; }
Vector2 Input::mouseDelta() { return S().mouseDelta; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && S().mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().mouseDown[b] == Time::frameCount(); }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().mouseUp[b] == Time::frameCount(); }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// The reference points into a list that the next BeginFrame rebuilds, so copy the touch to keep it
// longer.
const Touch& Input::GetTouch(int index) {
  const auto& t = S().touches;
  if (index < 0 || index >= static_cast<int>(t.size()))
    throw std::out_of_range("Input::GetTouch: no touch " + std::to_string(index) + " (" + std::to_string(t.size()) +
                            " active)");
  return t[index];
}
const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::mouseStandsInForFinger() { return S().standIn; }
// Shows in the touch list from the next BeginFrame on.
void Input::SetMouseStandsInForFinger(bool on) { S().standIn = on; }

CursorLockMode Input::cursorLockState() { return S().lock; }
void Input::SetCursorLockState(CursorLockMode mode) {
  State& s = S();
  s.lock = mode;
  // Locking hides the cursor without touching the stored wish, so unlocking brings back whatever
  // SetCursorVisible last asked for.
  if (s.cursorBackend) s.cursorBackend(s.lock, s.cursorVisible && mode != CursorLockMode::Locked);
}
bool Input::cursorVisible() { return S().cursorVisible && S().lock != CursorLockMode::Locked; }
void Input::SetCursorVisible(bool visible) {
  State& s = S();
  s.cursorVisible = visible;
  if (s.cursorBackend) s.cursorBackend(s.lock, cursorVisible());
}

bool Input::hasFocus() { return S().focus; }
bool Input::isPaused() { return S().paused; }
// Focus and pause listeners draw ids from the same counter, so RemoveListener needs no kind. An id
// that is not registered is ignored there.
int Input::AddFocusListener(std::function<void(bool)> l) {
  State& s = S();
  s.listeners[s.nextListener] = Listener{true, std::move(l)};
  return s.nextListener++;
}
int Input::AddPauseListener(std::function<void(bool)> l) {
  State& s = S();
  s.listeners[s.nextListener] = Listener{false, std::move(l)};
  return s.nextListener++;
}
void Input::RemoveListener(int id) { S().listeners.erase(id); }

void Input::InjectKey(KeyCode key, bool down) {
  // Bad keys must be stopped here, because BeginFrame indexes its arrays with the code unchecked.
  // InjectMouseButton filters for the same reason.
  if (ValidKey(key)) S().queue.push_back(Event{Event::Key, static_cast<int>(key), down});
}
bool Input::InjectKey(std::string_view keyName, bool down) {
  const KeyCode k = KeyFromName(keyName);
  if (k == KeyCode::None) return false;
  InjectKey(k, down);
  return true;
}
void Input::InjectMouseMove(Vector2 p) { S().queue.push_back(Event{Event::MouseMove, 0, false, p}); }
void Input::InjectMouseDelta(Vector2 d) { S().queue.push_back(Event{Event::MouseDelta, 0, false, d}); }
void Input::InjectMouseButton(int b, bool down) {
  if (ValidButton(b)) S().queue.push_back(Event{Event::MouseButton, b, down});
}
void Input::InjectScroll(Vector2 steps) { S().queue.push_back(Event{Event::Scroll, 0, false, steps}); }
void Input::InjectTouch(int id, TouchPhase phase, Vector2 p) {
  S().queue.push_back(Event{Event::TouchEvent, id, false, p, phase});
}
void Input::InjectFocus(bool f) { S().queue.push_back(Event{Event::Focus, 0, f}); }
void Input::InjectPause(bool p) { S().queue.push_back(Event{Event::Pause, 0, p}); }
// Takes effect immediately and stamps the releases with the current frame; events still in the
// queue are kept and apply later.
void Input::ReleaseAll() { ReleaseHeld(S(), Time::frameCount()); }

void Input::Driver::Reset() {
  // Facilities created before the input service may already listen; they stay.
  auto backend = std::move(S().cursorBackend);
  auto listeners = std::move(S().listeners);
  // The counter survives with the listeners; starting again at 1 would hand out ids that are still
  // in use and overwrite them.
  const int next = S().nextListener;
  S() = State();
  S().cursorBackend = std::move(backend);
  S().listeners = std::move(listeners);
  S().nextListener = next;
}

void Input::Driver::SetCursorBackend(std::function<void(CursorLockMode, bool)> apply) {
  S().cursorBackend = std::move(apply);
  // A new backend is told the current state at once, so the cursor matches what was set before it
  // was installed. An empty function removes the backend.
  if (S().cursorBackend) S().cursorBackend(S().lock, cursorVisible());
}

// Time::frameCount() must already be that of the frame starting, as every press and release is
// stamped with it.
void Input::Driver::BeginFrame() {
  State& s = S();
  const int frame = Time::frameCount();
  const double now = Time::unscaledTime();
  s.mouseDelta = {0, 0};
  s.scroll = {0, 0};
  // Finished touches were visible for one frame and go now, before new events are applied.
  std::erase_if(s.real, [](const RealTouch& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.real) {
    // A finger without an event this frame stays Stationary; ApplyTouch overrides this when one
    // arrives.
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = {0, 0};
  }
  // Held back until the touch list is built, so listeners see the finished input of the frame.
  std::vector<std::pair<bool, bool>> changes;  // (focus event?, value)
  // Taken out first: a listener may inject for the next frame. The two buffers
  // trade places every frame, so steady input allocates nothing.
  std::vector<Event>& events = s.applying;
  events.clear();
  events.swap(s.queue);
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::Key:
        // A down for a key already held is no new press, and an up for one not held is no release.
        if (e.on && !s.keyHeld[e.code]) {
          s.keyHeld[e.code] = true;
          s.keyDown[e.code] = frame;
        } else if (!e.on && s.keyHeld[e.code]) {
          s.keyHeld[e.code] = false;
          s.keyUp[e.code] = frame;
        }
        break;
      case Event::MouseMove:
        // Summed over the frame: from x 100 to 103 to 110 gives 3 + 7 = 10.
        s.mouseDelta += e.v - s.mousePos;
        s.mousePos = e.v;
        break;
      case Event::MouseDelta:
        // Relative motion leaves mousePos where it was.
        s.mouseDelta += e.v;
        break;
      case Event::MouseButton:
        if (e.on && !s.mouseHeld[e.code]) {
          s.mouseHeld[e.code] = true;
          s.mouseDown[e.code] = frame;
        } else if (!e.on && s.mouseHeld[e.code]) {
          s.mouseHeld[e.code] = false;
          s.mouseUp[e.code] = frame;
        }
        break;
      case Event::Scroll:
        s.scroll += e.v;
        break;
      case Event::TouchEvent:
        ApplyTouch(s, e, frame, now);
        break;
      case Event::Focus:
        // Repeated reports of the same state notify nobody.
        if (s.focus != e.on) {
          s.focus = e.on;
          // Key-ups that happen while another window has the keyboard never reach us.
          if (!e.on) ReleaseHeld(s, frame);
          changes.emplace_back(true, e.on);
        }
        break;
      case Event::Pause:
        if (s.paused != e.on) {
          s.paused = e.on;
          changes.emplace_back(false, e.on);
        }
        break;
    }
  }
  BuildTouches(s, frame, now);
  for (auto [isFocus, value] : changes) Notify(isFocus, value);
}

// Accepts both spellings of canceled. On failure out is left unchanged.
bool TouchPhaseFromName(std::string_view name, TouchPhase& out) {
  std::string n(name);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold.
  for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, TouchPhase> names[] = {
      {"began", TouchPhase::Began}, {"moved", TouchPhase::Moved},       {"stationary", TouchPhase::Stationary},
      {"ended", TouchPhase::Ended}, {"canceled", TouchPhase::Canceled}, {"cancelled", TouchPhase::Canceled}};
  for (auto& [s, p] : names)
    if (n == s) {
      out = p;
      return true;
    }
  return false;
}

}  // namespace engine
