/*
 * Switches toggles on and off and makes their group follow. A click, SetIsOn and
 * SetIsOnWithoutNotify all end in Set, which refuses to switch off the last toggle of a group that
 * must keep one, and has the group switch the others off when one comes on. For that the group
 * writes the others' state directly instead of going back through Set, so one change does not
 * start another round. A toggle is registered in its group only while it is enabled.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/object/SceneObject.h"

namespace engine::ui {

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = group.Get();
  // A disabled toggle is not registered, so it changes without regard to its group.
  if (g && !isActiveAndEnabled()) g = nullptr;
  if (isOn_ == on) {
    ShowGraphic();
    return;
  }
  // The last toggle on in a group that must keep one stays on.
  if (!on && g && !g->allowSwitchOff) {
    // This toggle is still in ActiveToggles, since isOn_ has not changed yet, so it is left out of
    // the search.
    bool otherOn = false;
    for (Toggle* t : g->ActiveToggles()) otherOn = otherOn || t != this;
    if (!otherOn) return;
  }
  isOn_ = on;
  // isOn_ is set first, so a listener called for a toggle going off already finds this one on.
  if (on && g) g->NotifyToggleOn(this, notify);
  ShowGraphic();
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (registeredIn_ && registeredIn_ != g) registeredIn_->UnregisterToggle(this);
  group.Reset(g);
  registeredIn_ = nullptr;
  // While disabled only the reference is kept; OnEnable calls this again to register.
  if (g && isActiveAndEnabled()) {
    g->RegisterToggle(this);
    registeredIn_ = g;
    if (isOn_) g->NotifyToggleOn(this, false);
  }
}

void Toggle::ShowGraphic() {
  if (Graphic* gr = graphic.Get()) gr->SetAlpha(isOn_ ? 1.f : 0.f);
}

void Toggle::OnPointerClick(PointerEventData& d) {
  if (d.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  SetGroup(group.Get());
  ShowGraphic();
}

void Toggle::OnDisable() {
  if (registeredIn_) registeredIn_->UnregisterToggle(this);
  registeredIn_ = nullptr;
  Selectable::OnDisable();
}

void Toggle::Start() {
  if (ToggleGroup* g = group.Get()) g->EnsureValidState();
}

void ToggleGroup::RegisterToggle(Toggle* t) {
  if (std::none_of(toggles_.begin(), toggles_.end(), [t](const Ref<Toggle>& r) { return r.Get() == t; }))
    toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return r.Get() == t || !r; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  for (auto& r : toggles_)
    if (Toggle* t = r.Get(); t && t != on && t->isOn()) {
      t->isOn_ = false;
      if (t->graphic) t->graphic->SetAlpha(0);
      if (notify) t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (r && r->isOn()) out.push_back(r.Get());
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool keep = allowSwitchOff;
  // Lifted for the loop, because Set would otherwise refuse to switch off the last one.
  allowSwitchOff = true;
  for (auto& r : toggles_)
    if (Toggle* t = r.Get()) {
      if (notify)
        t->SetIsOn(false);
      else
        t->SetIsOnWithoutNotify(false);
    }
  allowSwitchOff = keep;
}

void ToggleGroup::EnsureValidState() {
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  const auto on = ActiveToggles();
  if (!allowSwitchOff && on.empty() && !toggles_.empty()) toggles_.front()->SetIsOn(true);
  // The first registered wins: of A, B and C with B and C on, B stays and C goes off.
  if (on.size() > 1) NotifyToggleOn(on.front());
}

ENGINE_REFLECT_AS(Toggle, Selectable, "Toggle") {
  t.Field("isOn", &Toggle::isOn_);
  t.Field("group", &Toggle::group);
  t.Field("graphic", &Toggle::graphic);
  t.Field("onValueChanged", &Toggle::onValueChanged);
  t.Method("SetIsOn", &Toggle::SetIsOn);
}

ENGINE_REFLECT_AS(ToggleGroup, Behaviour, "ToggleGroup") {
  t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
  t.Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
}

}  // namespace engine::ui
