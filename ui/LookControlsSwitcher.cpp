/*
 * Swaps two pads for the length of one press. OnPointerDown turns the look pad off, the aiming pad
 * on and the virtual buttons down; Release undoes all of it, whether the pointer lifts, the
 * application's focus changes or the component is disabled. The pressed_ flag ties the two halves
 * together, so a release without a press changes nothing.
 */
#include "ui/LookControlsSwitcher.h"

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "ui/JoyPad.h"
#include "ui/TouchPad.h"

ENGINE_REFLECT(LookControlsSwitcher, engine::Behaviour) {
  t.Field("TouchPad", &LookControlsSwitcher::TouchPad);
  t.Field("JoyPad", &LookControlsSwitcher::JoyPad);
  t.Field("ButtonHandler", &LookControlsSwitcher::ButtonHandler);
  t.Field("InputButtons", &LookControlsSwitcher::InputButtons);
  t.Method("OnApplicationFocus", &LookControlsSwitcher::OnApplicationFocus);
}

void LookControlsSwitcher::Awake() {
  // References already set are kept; only empty ones are searched for. If one is still empty the
  // switcher logs the first missing name and disables itself.
  if (!TouchPad) {
    if (engine::Transform* parent = transform()->parent())
      TouchPad = parent->gameObject()->GetComponentInChildren<::TouchPad>(true);
  }
  if (!JoyPad) JoyPad = GetComponent<::JoyPad>();
  if (!ButtonHandler) ButtonHandler = GetComponent<engine::ButtonHandler>();
  const char* missing = !TouchPad ? "TouchPad" : !JoyPad ? "JoyPad" : !ButtonHandler ? "ButtonHandler" : nullptr;
  if (missing) {
    engine::log::Error("Can't find {} (look switcher on '{}')", missing, gameObject()->transform()->Path());
    SetEnabled(false);
  }
}

void LookControlsSwitcher::Start() {
  if (::JoyPad* pad = JoyPad.Get()) pad->InitDownPosition();
}

void LookControlsSwitcher::OnEnable() {
  if (::JoyPad* pad = JoyPad.Get()) pad->ResetJoypadPosition();
}

void LookControlsSwitcher::OnDisable() { Release(); }

void LookControlsSwitcher::OnPointerDown(engine::ui::PointerEventData& data) {
  ::TouchPad* look = TouchPad.Get();
  ::JoyPad* aim = JoyPad.Get();
  // Checked before pressed_ is set, so a press that could not swap the pads leaves nothing for
  // Release to undo.
  if (!look || !aim) return;
  pressed_ = true;
  look->SetEnabled(false);
  aim->SetEnabled(true);
  aim->OnPointerDown(data);
  if (engine::ButtonHandler* buttons = ButtonHandler.Get())
    for (const std::string& name : InputButtons) buttons->SetDownState(name);
}

void LookControlsSwitcher::Release() {
  // Several release events can follow one press; only the first gets past here.
  if (!pressed_) return;
  pressed_ = false;
  if (::JoyPad* aim = JoyPad.Get()) {
    aim->SetEnabled(false);
    aim->ResetJoyPad();
  }
  if (::TouchPad* look = TouchPad.Get()) look->SetEnabled(true);
  if (engine::ButtonHandler* buttons = ButtonHandler.Get())
    for (const std::string& name : InputButtons) buttons->SetUpState(name);
}

void LookControlsSwitcher::OnPointerUp(engine::ui::PointerEventData&) { Release(); }
void LookControlsSwitcher::OnApplicationFocus(bool) { Release(); }
