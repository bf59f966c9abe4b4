/*
 * Checks the back key every frame and fires the click event of the button on its own object,
 * unless the shared flag is off.
 */
#include "ui/BackButton.h"

#include "engine/input/Input.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"

ENGINE_REFLECT(BackButton, engine::Behaviour) {}

void BackButton::Awake() { _button.Reset(GetComponent<engine::ui::Button>()); }

void BackButton::Update() {
  if (!BackButtonsActive) return;
  engine::ui::Button* button = _button.Get();
  if (!button || !engine::Input::GetBackKeyDown()) return;
  button->onClick.Invoke();
}
