/*
 * Null-tolerant switches for scene objects plus thin wrappers over the engine's cursor state;
 * nothing is stored here, so each query reads the engine afresh.
 */
#include "ui/Compatibility.h"

#include "engine/input/Input.h"

namespace Game::Character::Utils {

bool Compatibility::IsActive(const engine::SceneObject* o) { return o && o->activeSelf(); }

void Compatibility::SetActive(engine::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

void Compatibility::SetActiveRecursively(engine::SceneObject* o, bool on) {
  // The recursion ends by an empty child list; this test covers a null argument, whose transform
  // could not be read.
  if (!o) return;
  for (engine::Transform* child : o->transform()->children()) SetActiveRecursively(child->gameObject(), on);
  o->SetActive(on);
}

void Compatibility::SetCursorVisible(bool visible) { engine::Input::SetCursorVisible(visible); }

void Compatibility::LockCursor(bool lock) {
  engine::Input::SetCursorLockState(lock ? engine::CursorLockMode::Locked : engine::CursorLockMode::Confined);
}

bool Compatibility::IsCursorLocked() { return engine::Input::cursorLockState() == engine::CursorLockMode::Locked; }

}  // namespace Game::Character::Utils
