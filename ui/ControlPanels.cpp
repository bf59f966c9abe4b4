// The panel base, the sub-panel controller and the panels of each controlled kind.
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelAnimator.h"
#include "ui/BikeControlPanel.h"
#include "ui/CarControlPanel.h"
#include "ui/CharacterControlPanel.h"
#include "ui/ControlButtonManager.h"
#include "ui/HelicopterControlPanel.h"
#include "ui/JoyPad.h"
#include "ui/Joystick.h"
#include "ui/MechControlPanel.h"
#include "ui/SubPanelsController.h"
#include "ui/TouchPad.h"

namespace Game::GlobalComponent {

namespace {
// Empty references are skipped, so a panel whose data leaves a widget unset still opens and closes
// its others.
template <class W>
void Enable(const engine::Ref<W>& widget, bool on) {
  if (W* w = widget.Get()) w->SetEnabled(on);
}
void Show(const engine::Ref<engine::SceneObject>& object, bool on) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(on);
}
}  // namespace

// EnumName gives null for a value without an entry in the ENGINE_ENUM list below; the "?" keeps
// log and exception texts built from this result valid.
const char* ControlsTypeName(ControlsType type) {
  const char* name = engine::reflect::EnumName(type);
  return name ? name : "?";
}

// Looks the animator up on first use and keeps the reference; while none is found the result is
// null and the next call searches again.
engine::ui::PanelAnimator* ControlPanel::GetPanelAnimator() {
  if (!panelAnimator_) panelAnimator_ = GetComponent<engine::ui::PanelAnimator>();
  return panelAnimator_.Get();
}

// Called on the temporary that Widgets() builds from the panel's references, so the calls reach
// the real widgets, while a change to a member here would be lost with the temporary.
void CharacterWidgets::Open() {
  // The aiming pad writes the look pad's axes: it goes first.
  Enable(AimJoystick, false);
  Enable(RotatePad, true);
  Enable(MoveJoystick, true);
}

void CharacterWidgets::Close() {
  Enable(AimJoystick, false);
  Enable(RotatePad, false);
  Enable(MoveJoystick, false);
}

// Swaps the visible child. With three children and 0 open, OnOpen(2) deactivates and closes child
// 0, activates and opens child 2 and stores 2; a following OnOpen(2) or OnOpen(3) returns at the
// first test and leaves child 2 open.
void SubPanelsController::OnOpen(int index) {
  if (index == currentPanelIndex || index < 0 || index >= static_cast<int>(ControlPanels.size())) return;
  if (currentPanelIndex >= 0 && currentPanelIndex < static_cast<int>(ControlPanels.size()))
    if (engine::SceneObject* current = ControlPanels[static_cast<size_t>(currentPanelIndex)].Get()) {
      current->SetActive(false);
      CheckControlPanel(current, false);
    }
  if (engine::SceneObject* next = ControlPanels[static_cast<size_t>(index)].Get()) {
    next->SetActive(true);
    CheckControlPanel(next, true);
  }
  // Stored even if the slot held no object; the old child is closed by then, and asking for the
  // same index again does nothing.
  currentPanelIndex = index;
}

// Passes the switch to the child's own panel through the virtual hooks; a child without a
// ControlPanel is merely shown or hidden.
void SubPanelsController::CheckControlPanel(engine::SceneObject* panel, bool open) {
  if (!panel) return;
  if (ControlPanel* p = panel->GetComponent<ControlPanel>()) {
    if (open)
      p->OnOpen();
    else
      p->OnClose();
  }
}

// Searches the children anew on each call and keeps no list, so sticks and pads added since the
// last call are covered too.
void CarControlPanel::SetWidgets(bool on) {
  std::vector<::Joystick*> sticks;
  GetComponentsInChildren(sticks, true);
  for (::Joystick* s : sticks) s->SetEnabled(on);
  std::vector<::JoyPad*> pads;
  GetComponentsInChildren(pads, true);
  for (::JoyPad* p : pads) p->SetEnabled(on);
}

// Relies on the get-out button being hidden already, by scene data or by an earlier OnClose, since
// only the delayed call touches it here.
void BikeControlPanel::OnOpen() {
  for (auto& s : Joysticks) Enable(s, true);
  Enable(ButtonManager, true);
  // The call goes by name: the string, the method and its t.Method entry below must keep the same
  // spelling.
  engine::Invoke(this, "DefferedGetOutButtonActivate", GetInAnimationLength);
}

void BikeControlPanel::OnClose() {
  for (auto& s : Joysticks) Enable(s, false);
  Enable(ButtonManager, false);
  Show(GetOutButton, false);
}

void BikeControlPanel::DefferedGetOutButtonActivate() { Show(GetOutButton, true); }

namespace {
engine::Ref<TankControlPanel>& TankInstance() {
  static engine::Ref<TankControlPanel> instance;
  return instance;
}
engine::Ref<MechControlPanel>& MechInstance() {
  static engine::Ref<MechControlPanel> instance;
  return instance;
}
}  // namespace

// Null until a tank panel has run Awake, so callers must test it; the mech and helicopter versions
// throw instead.
TankControlPanel* TankControlPanel::Instance() { return TankInstance().Get(); }
void TankControlPanel::Awake() { TankInstance() = this; }
void TankControlPanel::OnDestroy() {
  // Only the registered panel clears the slot. If panel B wakes while A still exists, B takes
  // over, and A's later destruction leaves B registered.
  if (TankInstance().Get() == this) TankInstance().Reset();
}

// Returns a reference, so an absent panel cannot be reported as null; it throws std::logic_error
// before Awake and after the registered panel's OnDestroy.
MechControlPanel& MechControlPanel::Instance() {
  if (!MechInstance()) throw std::logic_error("MechControlPanel is not initialized");
  return *MechInstance().Get();
}
void MechControlPanel::Awake() { MechInstance() = this; }
void MechControlPanel::OnDestroy() {
  if (MechInstance().Get() == this) MechInstance().Reset();
}

// Follows the order of CharacterWidgets::Open, with the aiming pad off before the look pad comes
// on. The side-rotation buttons stay untouched; EnableToSideRotationButtons shows them.
void MechControlPanel::OnOpen() {
  Enable(AimJoystick, false);
  Enable(RotatePad, true);
  Enable(MoveJoystick, true);
  engine::Invoke(this, "DefferedGetOutButtonActivate", GetInAnimationLength);
}

void MechControlPanel::OnClose() {
  Enable(AimJoystick, false);
  Enable(RotatePad, false);
  Enable(MoveJoystick, false);
  Show(GetOutButton, false);
  Show(RotateLeft, false);
  Show(RotateRight, false);
}

void MechControlPanel::DefferedGetOutButtonActivate() { Show(GetOutButton, true); }

void MechControlPanel::EnableToSideRotationButtons() {
  Show(RotateLeft, true);
  Show(RotateRight, true);
}

}  // namespace Game::GlobalComponent

namespace Game::Vehicle {

namespace {
engine::Ref<HelicopterControlPanel>& HelicopterInstance() {
  static engine::Ref<HelicopterControlPanel> instance;
  return instance;
}
}  // namespace

HelicopterControlPanel& HelicopterControlPanel::Instance() {
  if (!HelicopterInstance()) throw std::logic_error("HelicopterControlPanel is not initialized");
  return *HelicopterInstance().Get();
}
void HelicopterControlPanel::Awake() { HelicopterInstance() = this; }
void HelicopterControlPanel::OnDestroy() {
  if (HelicopterInstance().Get() == this) HelicopterInstance().Reset();
}

// Written without Enable and Show, which are local to Game::GlobalComponent above. The get-out
// button is switched off before the delayed call is set up, so it starts hidden even if the scene
// has it active.
void HelicopterControlPanel::OnOpen() {
  if (::JoyPad* aim = AimJoystick.Get()) aim->SetEnabled(false);
  if (engine::SceneObject* out = GetOutButton.Get()) out->SetActive(false);
  if (::TouchPad* look = RotatePad.Get()) look->SetEnabled(true);
  if (::Joystick* move = MoveJoystick.Get()) move->SetEnabled(true);
  engine::Invoke(this, "DefferedGetOutButtonActivate", GetOutDelay);
}

void HelicopterControlPanel::OnClose() {
  if (::JoyPad* aim = AimJoystick.Get()) aim->SetEnabled(false);
  if (engine::SceneObject* out = GetOutButton.Get()) out->SetActive(false);
  if (::TouchPad* look = RotatePad.Get()) look->SetEnabled(false);
  if (::Joystick* move = MoveJoystick.Get()) move->SetEnabled(false);
}

void HelicopterControlPanel::DefferedGetOutButtonActivate() {
  if (engine::SceneObject* out = GetOutButton.Get()) out->SetActive(true);
}

}  // namespace Game::Vehicle

using namespace Game::GlobalComponent;
using Game::SubCharacterPanel;
using Game::Vehicle::HelicopterControlPanel;

// These strings are what ControlsTypeName returns, so they appear in the panel manager's messages;
// a new enumerator needs an entry here too.
ENGINE_ENUM(ControlsType, {"None", ControlsType::None}, {"Any", ControlsType::Any},
            {"Character", ControlsType::Character}, {"OnFoot", ControlsType::OnFoot}, {"OnFly", ControlsType::OnFly},
            {"Car", ControlsType::Car}, {"Tank", ControlsType::Tank}, {"Moto", ControlsType::Moto},
            {"Bike", ControlsType::Bike}, {"Boat", ControlsType::Boat}, {"Copter", ControlsType::Copter},
            {"Plane", ControlsType::Plane}, {"Mech", ControlsType::Mech});

ENGINE_REFLECT_AS(ControlPanel, engine::Behaviour, "ControlPanel") {
  t.Field("ControlsType", &ControlPanel::ControlsType);
}
// No fields of its own: the type matters for the dynamic_cast in
// ControlsPanelManager::SetUpPanels, which leaves sub-panels out of the registry by kind.
ENGINE_REFLECT_AS(SubPanel, ControlPanel, "SubPanel") {}
ENGINE_REFLECT_AS(SubPanelsController, ControlPanel, "SubPanelsController") {
  t.Field("ControlPanels", &SubPanelsController::ControlPanels);
  t.Field("IndexForFirstPanel", &SubPanelsController::IndexForFirstPanel);
}
ENGINE_REFLECT_AS(CharacterControlPanel, ControlPanel, "CharacterControlPanel") {
  t.Field("AimJoystick", &CharacterControlPanel::AimJoystick);
  t.Field("RotatePad", &CharacterControlPanel::RotatePad);
  t.Field("MoveJoystick", &CharacterControlPanel::MoveJoystick);
}
ENGINE_REFLECT_AS(CharacterFlyControlPanel, CharacterControlPanel, "CharacterFlyControlPanel") {}
ENGINE_REFLECT_AS(SubCharacterPanel, SubPanel, "SubCharacterPanel") {
  t.Field("AimJoystick", &SubCharacterPanel::AimJoystick);
  t.Field("RotatePad", &SubCharacterPanel::RotatePad);
  t.Field("MoveJoystick", &SubCharacterPanel::MoveJoystick);
}
ENGINE_REFLECT_AS(CarControlPanel, ControlPanel, "CarControlPanel") {}
ENGINE_REFLECT_AS(BikeControlPanel, ControlPanel, "BikeControlPanel") {
  t.Field("Joysticks", &BikeControlPanel::Joysticks);
  t.Field("ButtonManager", &BikeControlPanel::ButtonManager);
  t.Field("GetOutButton", &BikeControlPanel::GetOutButton);
  t.Field("GetInAnimationLength", &BikeControlPanel::GetInAnimationLength);
  t.Method("DefferedGetOutButtonActivate", &BikeControlPanel::DefferedGetOutButtonActivate);
}
ENGINE_REFLECT_AS(TankControlPanel, BikeControlPanel, "TankControlPanel") {
  t.Field("ReloadIndicator", &TankControlPanel::ReloadIndicator);
}
// GetOutDelay has no entry here, unlike GetInAnimationLength of the bike and mech panels, so the
// delay cannot be set through these fields.
ENGINE_REFLECT_AS(HelicopterControlPanel, ControlPanel, "HelicopterControlPanel") {
  t.Field("AimJoystick", &HelicopterControlPanel::AimJoystick);
  t.Field("RotatePad", &HelicopterControlPanel::RotatePad);
  t.Field("MoveJoystick", &HelicopterControlPanel::MoveJoystick);
  t.Field("ReloadIndicator", &HelicopterControlPanel::ReloadIndicator);
  t.Field("GetOutButton", &HelicopterControlPanel::GetOutButton);
  t.Method("DefferedGetOutButtonActivate", &HelicopterControlPanel::DefferedGetOutButtonActivate);
}
ENGINE_REFLECT_AS(MechControlPanel, ControlPanel, "MechControlPanel") {
  t.Field("AimJoystick", &MechControlPanel::AimJoystick);
  t.Field("RotatePad", &MechControlPanel::RotatePad);
  t.Field("MoveJoystick", &MechControlPanel::MoveJoystick);
  t.Field("ReloadIndicator", &MechControlPanel::ReloadIndicator);
  t.Field("GetOutButton", &MechControlPanel::GetOutButton);
  t.Field("RotateRight", &MechControlPanel::RotateRight);
  t.Field("RotateLeft", &MechControlPanel::RotateLeft);
  t.Field("isBigFoot", &MechControlPanel::isBigFoot);
  t.Field("GetInAnimationLength", &MechControlPanel::GetInAnimationLength);
  t.Method("DefferedGetOutButtonActivate", &MechControlPanel::DefferedGetOutButtonActivate);
  t.Method("EnableToSideRotationButtons", &MechControlPanel::EnableToSideRotationButtons);
}
