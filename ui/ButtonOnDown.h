#pragma once
// A press event for a UI element, bound in the scene.
#include "engine/object/Behaviour.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

class ButtonOnDown : public engine::Behaviour, public engine::ui::IPointerDownHandler {
 public:
  engine::ui::UIEvent<> OnDownEvents;
  void OnPointerDown(engine::ui::PointerEventData&) override { OnDownEvents.Invoke(); }
};
