#pragma once
// A release event for a UI element, bound in the scene.
#include "engine/object/Behaviour.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

class ButtonOnUp : public engine::Behaviour, public engine::ui::IPointerUpHandler {
 public:
  engine::ui::UIEvent<> OnUpEvents;
  void OnPointerUp(engine::ui::PointerEventData&) override { OnUpEvents.Invoke(); }
};
