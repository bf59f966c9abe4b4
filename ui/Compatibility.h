#pragma once
// Small activation and cursor helpers.
#include "engine/object/SceneObject.h"

namespace Game::Character::Utils {

class Compatibility {
 public:
  // False for none.
  static bool IsActive(const engine::SceneObject* o);
  // No effect for none.
  static void SetActive(engine::SceneObject* o, bool on);
  // Children first, depth first, then the object itself.
  static void SetActiveRecursively(engine::SceneObject* o, bool on);
  static void SetCursorVisible(bool visible);
  // True locks the pointer; false only confines it to the window.
  static void LockCursor(bool lock);
  static bool IsCursorLocked();
};

}  // namespace Game::Character::Utils
