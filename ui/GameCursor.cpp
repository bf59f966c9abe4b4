/*
 * Switches the mouse between locked play and a free pointer, and sets the touch controls' alpha to
 * match. Update is a small state machine over locked_ and heldFree_: locked, free while a key is
 * held, or free until a click locks again. Lock and Free change the engine's cursor state and
 * locked_ together. UpdateTouchControls runs last, so it sees the state this frame ended in.
 */
#include "ui/GameCursor.h"

#include <string>

#include "engine/input/Input.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace Game::Character::Input {

bool GameCursor::IsLocked() { return engine::Input::cursorLockState() == engine::CursorLockMode::Locked; }

void GameCursor::Start() {
  // With time stopped, play does not begin locked; a later click can still lock.
  if (LockOnStart && engine::Time::timeScale() > 0) Lock();
  UpdateTouchControls();
}

void GameCursor::OnDisable() {
  // A disabled component gets no more updates, so the cursor has to be given back here.
  if (locked_) Free();
}

void GameCursor::Lock() {
  // Saved only on the step from free to locked. A second Lock in a row would otherwise store the
  // false set below, and Free would then restore that instead of the earlier setting.
  if (!locked_) standInWhenFree_ = engine::Input::mouseStandsInForFinger();
  engine::Input::SetCursorLockState(engine::CursorLockMode::Locked);
  engine::Input::SetCursorVisible(false);
  // A locked mouse is the camera's alone: it must not press the buttons under the hidden cursor.
  engine::Input::SetMouseStandsInForFinger(false);
  locked_ = true;
  heldFree_ = false;
}

void GameCursor::Free() {
  engine::Input::SetCursorLockState(engine::CursorLockMode::None);
  engine::Input::SetCursorVisible(true);
  engine::Input::SetMouseStandsInForFinger(standInWhenFree_);
  locked_ = false;
}

bool GameCursor::ClickIsOnAWidget() const {
  engine::ui::EventSystem::current().RaycastAll(engine::Input::mousePosition(), hits_);
  return !hits_.empty();
}

void GameCursor::Update() {
  const bool running = engine::Time::timeScale() > 0;
  // Tested before the other states: Free has already cleared locked_ here, so without this branch
  // a click beside the widgets would lock the mouse while the key is still held.
  if (heldFree_) {
    if (!engine::Input::GetKey(HoldFreeKey)) {
      heldFree_ = false;
      // Not into a pause or a menu that a click opened meanwhile.
      if (running && engine::Input::hasFocus()) Lock();
    }
  } else if (locked_) {
    // Pausing and the menus stop time; a lost window focus drops the platform's lock anyway.
    if (engine::Input::GetKeyDown(FreeKey) || !running || !engine::Input::hasFocus() || !IsLocked()) {
      // heldFree_ stays false on this way out, so releasing a key does not lock again; it takes a
      // click outside the widgets or a call to Lock.
      Free();
    } else if (engine::Input::GetKeyDown(HoldFreeKey)) {
      Free();
      heldFree_ = true;
    }
  } else if (engine::Input::GetMouseButtonDown(0) && running && engine::Input::hasFocus() && !ClickIsOnAWidget()) {
    Lock();
  }
  UpdateTouchControls();
}

void GameCursor::UpdateTouchControls() {
  for (const engine::Touch& t : engine::Input::touches())
    if (!t.fromMouse && t.phase == engine::TouchPhase::Began) fingersPlay_ = true;
  // Keys or the locked mouse take over from the fingers.
  if (fingersPlay_ && locked_ && engine::Input::touchCount() == 0) {
    const engine::Vector2 d = engine::Input::mouseDelta();
    if (engine::Input::anyKeyDown() || d.x != 0 || d.y != 0) fingersPlay_ = false;
  }
  // Locked with no finger in play gives alpha 0; a free cursor or a playing finger gives 1.
  controlsShown_ = !locked_ || fingersPlay_;
  if (engine::ui::CanvasGroup* group = TouchControls.Get()) group->alpha = controlsShown_ ? 1.f : 0.f;
}

}  // namespace Game::Character::Input

using Game::Character::Input::GameCursor;
ENGINE_REFLECT_AS(GameCursor, engine::Behaviour, "GameCursor") {
  t.Field("LockOnStart", &GameCursor::LockOnStart);
  t.Property<std::string>(
      "FreeKey", [](const GameCursor& c) { return std::string(engine::KeyName(c.FreeKey)); },
      [](GameCursor& c, const std::string& v) { c.FreeKey = engine::KeyFromName(v); });
  t.Property<std::string>(
      "HoldFreeKey", [](const GameCursor& c) { return std::string(engine::KeyName(c.HoldFreeKey)); },
      [](GameCursor& c, const std::string& v) { c.HoldFreeKey = engine::KeyFromName(v); });
  t.Field("TouchControls", &GameCursor::TouchControls);
  t.Method("Lock", &GameCursor::Lock);
  t.Method("Free", &GameCursor::Free);
}
