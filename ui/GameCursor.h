#pragma once
// The desktop mouse in play: one rule. While the cursor is locked (on entering
// play, and again on a click into the game view) the mouse turns the camera and
// drives no on-screen widget; the pause, the menus and Escape free it, and a
// free cursor is a finger on the widgets.
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/object/Behaviour.h"
#include "engine/ui/EventSystem.h"

namespace Game::Character::Input {

class GameCursor : public engine::Behaviour {
 public:
  bool LockOnStart = true;
  engine::KeyCode FreeKey = engine::KeyCode::Escape;

  // True while this frame's mouse turns the camera.
  static bool IsLocked();

  void Start() override;
  void Update() override;
  void OnDisable() override;

  void Lock();
  void Free();

 private:
  bool ClickIsOnAWidget() const;

  bool locked_ = false;
  bool standInWhenFree_ = true;
  mutable std::vector<engine::ui::RaycastResult> hits_;
};

}  // namespace Game::Character::Input
