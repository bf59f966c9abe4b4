#pragma once
// A button: clicked by a tap or mouse click released over it, or from code.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<> onClick;

  // A click from code: runs the click events when the button is active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& d) override;
};

}  // namespace engine::ui
