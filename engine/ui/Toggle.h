#pragma once
// A toggle (a check box or a tab) and the group that keeps at most one of its
// toggles on (exactly one unless switching off is allowed).
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Ref<ToggleGroup> group;
  Ref<Graphic> graphic;  // shown while on (the check mark)
  UIEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(PointerEventData& d) override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  bool isOn_ = true;  // the data's initial value

 private:
  void Set(bool on, bool notify);
  void ShowGraphic();
  ToggleGroup* registeredIn_ = nullptr;
};

class ToggleGroup : public Behaviour {
 public:
  bool allowSwitchOff = false;

  void RegisterToggle(Toggle* t);
  void UnregisterToggle(Toggle* t);
  // Turns the others off.
  void NotifyToggleOn(Toggle* t, bool notify = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
  // Keeps exactly one on when switching off is not allowed.
  void EnsureValidState();

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine::ui
