#pragma once
// Turns a fire button into an aiming pad while it is held: the look pad goes
// off and the aiming pad on (the two write the same look axes, so the old one
// always goes first), the press is handed to the aiming pad, and the button's
// virtual buttons ("Aim" and "Fire") go down together, so the hero aims and
// fires while the pad steers the aim.
#include <string>
#include <vector>

#include "engine/input/ButtonHandler.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/ui/PointerEvents.h"

class JoyPad;
class TouchPad;

class LookControlsSwitcher : public engine::Behaviour,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler {
 public:
  engine::Ref<::TouchPad> TouchPad;
  engine::Ref<::JoyPad> JoyPad;
  engine::Ref<engine::ButtonHandler> ButtonHandler;
  std::vector<std::string> InputButtons{"Aim", "Fire"};

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(engine::ui::PointerEventData& data) override;
  void OnPointerUp(engine::ui::PointerEventData& data) override;
  void OnApplicationFocus(bool focused);
  bool pressed() const { return pressed_; }

 private:
  void Release();
  bool pressed_ = false;
};
