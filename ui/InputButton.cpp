/*
 * Polls the virtual button in Update and passes its press on to the UI button's onClick.
 */
#include "ui/InputButton.h"

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "ui/Controls.h"

namespace Game::GlobalComponent {

void InputButton::Update() {
  if (!Controls::GetButtonDown(InputButtonName)) return;
  // Looked up again while the reference is empty, so a button added later is still found.
  if (!button_) button_ = GetComponent<engine::ui::Button>();
  if (engine::ui::Button* b = button_.Get()) b->onClick.Invoke();
  else engine::log::Warning("InputButton on '{}': no UI button on the object to click", gameObject()->name);
}

}  // namespace Game::GlobalComponent

using Game::GlobalComponent::InputButton;
ENGINE_REFLECT_AS(InputButton, engine::Behaviour, "InputButton") {
  t.Field("InputButtonName", &InputButton::InputButtonName);
}
