#pragma once
// Maps the device's back key (Escape on the desktop) onto an on-screen button:
// while its object is active, a back-key press clicks it exactly as a tap
// would. Every active back button answers the same press.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine::ui {
class Button;
}

class BackButton : public engine::Behaviour {
 public:
  // Off while a screen must not be left by the back key (the quest-complete panel).
  static inline bool BackButtonsActive = true;

  static void ChangeBackButtonsStatus(bool active) { BackButtonsActive = active; }

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::ui::Button> _button;
};
