#include "ui/GameCursor.h"

#include <string>

#include "engine/input/Input.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Game::Character::Input {

bool GameCursor::IsLocked() { return engine::Input::cursorLockState() == engine::CursorLockMode::Locked; }

void GameCursor::Start() {
  if (LockOnStart && engine::Time::timeScale() > 0) Lock();
}

void GameCursor::OnDisable() {
  if (locked_) Free();
}

void GameCursor::Lock() {
  if (!locked_) standInWhenFree_ = engine::Input::mouseStandsInForFinger();
  engine::Input::SetCursorLockState(engine::CursorLockMode::Locked);
  engine::Input::SetCursorVisible(false);
  // A locked mouse is the camera's alone: it must not press the buttons under the hidden cursor.
  engine::Input::SetMouseStandsInForFinger(false);
  locked_ = true;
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
  if (locked_) {
    // Pausing and the menus stop time; a lost window focus drops the platform's lock anyway.
    if (engine::Input::GetKeyDown(FreeKey) || engine::Time::timeScale() <= 0 || !engine::Input::hasFocus() ||
        !IsLocked())
      Free();
    return;
  }
  if (engine::Input::GetMouseButtonDown(0) && engine::Time::timeScale() > 0 && engine::Input::hasFocus() &&
      !ClickIsOnAWidget())
    Lock();
}

}  // namespace Game::Character::Input

using Game::Character::Input::GameCursor;
ENGINE_REFLECT_AS(GameCursor, engine::Behaviour, "GameCursor") {
  t.Field("LockOnStart", &GameCursor::LockOnStart);
  t.Property<std::string>(
      "FreeKey", [](const GameCursor& c) { return std::string(engine::KeyName(c.FreeKey)); },
      [](GameCursor& c, const std::string& v) { c.FreeKey = engine::KeyFromName(v); });
  t.Method("Lock", &GameCursor::Lock);
  t.Method("Free", &GameCursor::Free);
}
