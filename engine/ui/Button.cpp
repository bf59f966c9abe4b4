/*
 * Clicks by pointer and from code share one check, so neither path reaches onClick while the
 * button is inactive, disabled or not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/object/SceneObject.h"

namespace engine::ui {

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& d) {
  if (d.button != PointerButton::Left) return;
  Press();
}

ENGINE_REFLECT_AS(Button, Selectable, "Button") {
  t.Field("onClick", &Button::onClick);
  t.Method("Press", &Button::Press);
}

}  // namespace engine::ui
