/*
 * Swaps animated panels by closing the current one, showing the next and remembering it in
 * _currentPanelAnimator, which the open, close and switch calls share. CloseOpenPanel and
 * ShowPanel change only the scene, so their callers must update that reference themselves. Buttons
 * reach the public methods through the reflected names.
 */
#include "ui/MenuPanelManager.h"

#include "core/BaseProfile.h"
#include "core/ChannelSdk.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/PanelAnimator.h"

ENGINE_REFLECT(MenuPanelManager, engine::Behaviour) {
  t.Field("ObjAchievementsBtn", &MenuPanelManager::ObjAchievementsBtn);
  t.Field("FirstOpen", &MenuPanelManager::FirstOpen);
  t.Method("OpenPanel", &MenuPanelManager::OpenPanel);
  t.Method("CloseCurrentPanel", &MenuPanelManager::CloseCurrentPanel);
  t.Method("SwitchPanel", &MenuPanelManager::SwitchPanel);
  t.Method("ResetSaves", &MenuPanelManager::ResetSaves);
  t.Method("ExitApplication", &MenuPanelManager::ExitApplication);
}

void MenuPanelManager::Start() {
  // A panel opened before Start runs is kept instead of being replaced by FirstOpen.
  if (FirstOpen && !_currentPanelAnimator) OpenPanel(FirstOpen.Get());
  if (engine::SceneObject* button = ObjAchievementsBtn.Get()) button->SetActive(ChannelSdk::GetCustomSwitch());
}

void MenuPanelManager::CloseOpenPanel() {
  engine::ui::PanelAnimator* open = _currentPanelAnimator.Get();
  if (!open) return;
  // An animator on an inactive object takes no parameters; only its object goes.
  if (open->isInitialized()) open->SetBool(AnimKey, false);
  open->gameObject()->SetActive(false);
}

void MenuPanelManager::PlayClick() {
  // The click is optional: without an active audio source on this object the panels change
  // silently.
  engine::AudioSource* click = GetComponent<engine::AudioSource>();
  if (click && click->isActiveAndEnabled()) click->Play();
}

void MenuPanelManager::OpenPanel(engine::ui::PanelAnimator* panel) {
  // Opening the panel that is already open does nothing, not even the click.
  if (panel == _currentPanelAnimator.Get()) return;
  CloseOpenPanel();
  ShowPanel(panel);
  _currentPanelAnimator.Reset(panel);
  PlayClick();
}

void MenuPanelManager::CloseCurrentPanel() {
  CloseOpenPanel();
  // Without this reset, OpenPanel would take the closed panel for the open one and refuse to show
  // it again.
  _currentPanelAnimator.Reset();
}

void MenuPanelManager::ShowPanel(engine::ui::PanelAnimator* panel) {
  if (!panel) return;
  // Activation comes first because the animator accepts the parameter only when its object is
  // active.
  panel->gameObject()->SetActive(true);
  if (panel->isInitialized()) panel->SetBool(AnimKey, true);
}

void MenuPanelManager::SwitchPanel(engine::ui::PanelAnimator* panel) {
  // The panel shown is written "Open" after it is activated, as OpenPanel does:
  // a panel animator takes the parameter only once active, and a panel left
  // closed would be active but invisible.
  const bool back = panel && panel == _currentPanelAnimator.Get();
  CloseOpenPanel();
  // Choosing the same page twice leads home: with Settings open, SwitchPanel(Settings) shows
  // FirstOpen. If FirstOpen is empty, no panel stays open.
  engine::ui::PanelAnimator* shown = back ? FirstOpen.Get() : panel;
  ShowPanel(shown);
  _currentPanelAnimator.Reset(shown);
  PlayClick();
}

void MenuPanelManager::ResetSaves() { BaseProfile::ClearBaseProfileWithoutSystemSettings(); }

void MenuPanelManager::ExitApplication() { engine::app::Application::Quit(); }
