#pragma once
// The desktop cursor lock: locks and hides the mouse cursor by keys. While it
// is locked the game's preset turns the camera with the pointer.
#include "engine/input/KeyCode.h"
#include "engine/object/Behaviour.h"

class CursorLocking : public engine::Behaviour {
 public:
  bool LockCursor = false;
  engine::KeyCode LockKey = engine::KeyCode::F2;
  engine::KeyCode UnlockKey = engine::KeyCode::Escape;
  // The platform's cursor-lock state as of this component's last frame.
  static inline bool IsLocked = false;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Act on the last created instance; nothing without one.
  static void Lock();
  static void Unlock();
};
