/*
 * Connects SDL to the engine's input and runs the input phase of each frame. PollDevice translates
 * window events into Input's injection calls, so device input takes the same queue as injected
 * input. The phase then applies that queue, the queued virtual events and finally the desktop
 * bindings, an order that lets the bindings read this frame's keys. Building the service resets
 * the shared input state and loads the bindings; destroying it gives back the axes and the cursor
 * hook. Event listeners and finger ids are shared by the whole process, not held by the service.
 */
#include "engine/input/InputService.h"

#include <SDL.h>

#include <filesystem>
#include <map>

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

std::map<int, std::function<void(const SDL_Event&)>>& Listeners() {
  static std::map<int, std::function<void(const SDL_Event&)>> l;
  return l;
}
int nextListener = 1;

// SDL's finger ids are large and arbitrary; the game sees small ids, lowest free first.
std::map<SDL_FingerID, int> fingerIds;
// Only a finger-down may allocate. Motion or release of a finger not in the map gives -1, and the
// caller drops it.
int FingerId(SDL_FingerID f, bool allocate) {
  if (auto it = fingerIds.find(f); it != fingerIds.end()) return it->second;
  if (!allocate) return -1;
  int id = 0;
  // Tries 0, 1, 2 and so on until no finger has the number: with 0 and 2 taken, the new finger
  // gets 1.
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (auto& [k, v] : fingerIds) taken = taken || v == id;
    if (!taken) break;
  }
  fingerIds[f] = id;
  return id;
}

// The range cases need letters, digits, function keys and keypad 1 to 9 to be consecutive in
// KeyCode too: SDLK_c is 2 past SDLK_a and so becomes A + 2. Reordering that enum would break
// them.
KeyCode FromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  // SDL numbers the keypad 1..9 and then 0.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_KP_0:
      return KeyCode::Keypad0;
    case SDLK_KP_PERIOD:
      return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE:
      return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY:
      return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS:
      return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS:
      return KeyCode::KeypadEquals;
    case SDLK_ESCAPE:
    // The back key of a device arrives as Escape, which is what Input::GetBackKeyDown asks for.
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_INSERT:
      return KeyCode::Insert;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_MINUS:
      return KeyCode::Minus;
    case SDLK_EQUALS:
      return KeyCode::Equals;
    case SDLK_LEFTBRACKET:
      return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET:
      return KeyCode::RightBracket;
    case SDLK_SEMICOLON:
      return KeyCode::Semicolon;
    case SDLK_QUOTE:
      return KeyCode::Quote;
    case SDLK_COMMA:
      return KeyCode::Comma;
    case SDLK_PERIOD:
      return KeyCode::Period;
    case SDLK_SLASH:
      return KeyCode::Slash;
    case SDLK_BACKSLASH:
      return KeyCode::Backslash;
    case SDLK_BACKQUOTE:
      return KeyCode::BackQuote;
    default:
      return KeyCode::None;
  }
}

// Window coordinates (origin top-left) to drawable pixels with the origin bottom-left.
Vector2 ToPixels(Uint32 windowId, int x, int y) {
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  if (!w) return {static_cast<float>(x), static_cast<float>(app::Application::ScreenHeight() - y)};
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GL_GetDrawableSize(w, &dw, &dh);
  if (ww <= 0 || wh <= 0) return {static_cast<float>(x), static_cast<float>(y)};
  // On high-density screens the drawable is larger than the window. With an 800x600 window and a
  // 1600x1200 drawable, the point (100, 50) becomes (200, 1100).
  const float sx = static_cast<float>(dw) / ww, sy = static_cast<float>(dh) / wh;
  return {x * sx, (wh - y) * sy};
}

// SDL counts the middle button before the right one, while the engine has right as 1 and middle as
// 2. Extra buttons give -1 and are ignored.
int MouseButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// Does nothing without SDL video, so headless runs can set the cursor state freely. Locked uses
// SDL's relative mode, in which PollDevice forwards movement instead of positions.
void ApplyCursor(CursorLockMode mode, bool visible) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  if (SDL_Window* w = SDL_GetKeyboardFocus())
    SDL_SetWindowGrab(w, mode == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
}

}  // namespace

InputService::InputService() {
  // A new runtime is a new session: nothing held or registered carries over.
  Input::Driver::Reset();
  CrossPlatformInput::Reset();
  // Follows the reset, so the backend is first called with the fresh cursor state.
  Input::Driver::SetCursorBackend(&ApplyCursor);
  const std::string path = app::Application::DataPath() + "/input/bindings.json";
  // A missing file is only a warning, while a broken one is an error. In both cases the service
  // goes on with empty bindings.
  if (!std::filesystem::exists(path)) {
    log::Warning("No input bindings at {}: keyboard and mouse feed no virtual axes or buttons", path);
    return;
  }
  try {
    // Load throws before SetBindings is entered, so a bad file leaves the bindings untouched.
    SetBindings(DesktopBindings::Load(path));
  } catch (const std::exception& e) {
    log::Error("Input bindings not loaded, keyboard and mouse feed no virtual axes or buttons: {}", e.what());
  }
}

InputService::~InputService() {
  bindings_.Detach();
  // Input's state outlives the service, and without this it would keep calling ApplyCursor.
  Input::Driver::SetCursorBackend(nullptr);
}

void InputService::SetBindings(DesktopBindings bindings) {
  // The assignment detaches the previous bindings first, so their axis names are free again when
  // Attach registers the new ones.
  bindings_ = std::move(bindings);
  bindings_.Attach();
  Input::SetMouseStandsInForFinger(bindings_.mouseStandsInForFinger());
}

// The returned id is what RemoveEventListener expects; ids are not reused.
int InputService::AddEventListener(std::function<void(const SDL_Event&)> listener) {
  Listeners()[nextListener] = std::move(listener);
  return nextListener++;
}

void InputService::RemoveEventListener(int id) { Listeners().erase(id); }

void InputService::PollDevice() {
  // Only a window brings device events; headless runs see injected input alone.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Event e;
  // Empties SDL's queue. The translated events change nothing until BeginFrame applies them.
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        app::Application::Quit();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped, so a key held down counts as one press.
        if (!e.key.repeat) Input::InjectKey(FromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEMOTION:
        // Touch screens also report themselves as a mouse; their touches already count.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // In relative mode the position is meaningless, so only the movement is sent. SDL's y
        // grows downward, hence the minus sign.
        if (SDL_GetRelativeMouseMode())
          Input::InjectMouseDelta({static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
        else
          Input::InjectMouseMove(ToPixels(e.motion.windowID, e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (int b = MouseButton(e.button.button); b >= 0) {
          // The position goes in first, so the press is applied at the place of the click even if
          // no motion event came before it.
          if (!SDL_GetRelativeMouseMode()) Input::InjectMouseMove(ToPixels(e.button.windowID, e.button.x, e.button.y));
          Input::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        Input::InjectScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window with y downward: y 0.25 on a
        // screen 1000 pixels high becomes 750.
        const Vector2 p{e.tfinger.x * app::Application::ScreenWidth(),
                        (1.f - e.tfinger.y) * app::Application::ScreenHeight()};
        const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        // Leaves only the switch, so the listeners below still receive the event.
        if (id < 0) break;
        const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                 : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
        Input::InjectTouch(id, phase, p);
        // Freed after the release is queued. A finger landing next may take the same id, which
        // ApplyTouch treats as a new touch.
        if (e.type == SDL_FINGERUP) fingerIds.erase(e.tfinger.fingerId);
        break;
      }
      case SDL_WINDOWEVENT:
        // Losing focus and being minimized are separate: the first also releases held keys in
        // Input, the second only sets the paused state.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          Input::InjectFocus(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          Input::InjectFocus(false);
        else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          Input::InjectPause(true);
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
          Input::InjectPause(false);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        Input::InjectPause(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        Input::InjectPause(false);
        break;
      default:
        break;
    }
    // Copied: a listener may remove itself.
    auto listeners = Listeners();
    // Listeners get every polled event, including those the switch handled or ignored.
    for (auto& [id, l] : listeners) l(e);
  }
}

// The order matters: BeginFrame needs the polled events in the queue, and the bindings need the
// state it produces. Running last, the bindings overwrite a queued virtual value on any axis they
// write this frame.
void InputService::OnPhase(Phase phase) {
  if (phase != Phase::Input) return;
  PollDevice();
  Input::Driver::BeginFrame();
  input::ApplyQueuedVirtualEvents();
  // Unscaled time keeps axis ramps at their set speed when game time is slowed or stopped.
  bindings_.Apply(Time::unscaledDeltaTime());
}

ENGINE_SERVICE("input", 10, [](Runtime&) { return std::make_unique<InputService>(); });

}  // namespace engine
