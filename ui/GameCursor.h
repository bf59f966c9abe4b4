#pragma once
// The desktop mouse in play: one rule. While the cursor is locked (on entering
// play, and again on a click into the game view) the mouse turns the camera and
// drives no on-screen widget; the pause, the menus and Escape free it, and a
// free cursor is a finger on the widgets. Holding the free key (Left Alt) frees
// it without pausing, so the HUD's buttons can be clicked in play; letting go
// locks it again.
//
// The on-screen controls follow: shown while the cursor is free or a finger
// touches the screen, hidden while keys and the locked mouse play.
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class CanvasGroup;
}

namespace Game::Character::Input {

class GameCursor : public engine::Behaviour {
 public:
  bool LockOnStart = true;
  engine::KeyCode FreeKey = engine::KeyCode::Escape;
  engine::KeyCode HoldFreeKey = engine::KeyCode::LeftAlt;
  // The touch controls' group; without one nothing is shown or hidden.
  engine::Ref<engine::ui::CanvasGroup> TouchControls;

  // True while this frame's mouse turns the camera.
  static bool IsLocked();

  void Start() override;
  void Update() override;
  void OnDisable() override;

  void Lock();
  void Free();

  // Whether the touch controls are shown this frame.
  bool ControlsShown() const { return controlsShown_; }

 private:
  bool ClickIsOnAWidget() const;
  void UpdateTouchControls();

  bool locked_ = false;
  bool standInWhenFree_ = true;
  // Freed by holding HoldFreeKey: locked again when it is let go.
  bool heldFree_ = false;
  // A finger touched the screen since keys or the locked mouse last played.
  bool fingersPlay_ = false;
  bool controlsShown_ = true;
  mutable std::vector<engine::ui::RaycastResult> hits_;
};

}  // namespace Game::Character::Input
