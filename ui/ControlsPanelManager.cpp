/*
 * Keeps a registry from panel kind to panel and moves the HUD from one to another. Awake registers
 * the instance, builds the registry and opens the first panel's widgets; later SwitchPanel calls
 * look the kind up, close the open panel, hand the next one's animator to the switcher and open
 * it. The registry is a snapshot, so SetUpPanels has to run again after panels are added or
 * replaced.
 */
#include "ui/ControlsPanelManager.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/PanelAnimator.h"
#include "ui/MenuPanelManager.h"
#include "ui/SubPanelsController.h"

namespace Game::GlobalComponent {

namespace {
engine::Ref<ControlsPanelManager>& TheInstance() {
  static engine::Ref<ControlsPanelManager> instance;
  return instance;
}

// The kinds that getting in and out of vehicles, flying and dying switch to.
constexpr ControlsType SwitchedTo[] = {ControlsType::Character, ControlsType::Car,  ControlsType::Tank,
                                       ControlsType::Moto,      ControlsType::Bike, ControlsType::Copter,
                                       ControlsType::Mech};
}  // namespace

// Falls back to a search so a call before Awake can still find the manager, and remembers the hit.
// Until Awake or SetUpPanels has run, that manager's registry is empty and SwitchPanel only logs.
ControlsPanelManager* ControlsPanelManager::Instance() {
  if (ControlsPanelManager* m = TheInstance().Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  engine::SceneObject* root = engine::World::Get().FindAny(RootPath);
  ControlsPanelManager* found = root ? root->GetComponent<ControlsPanelManager>() : nullptr;
  if (found) TheInstance() = found;
  return found;
}

void ControlsPanelManager::Awake() {
  TheInstance() = this;
  SetUpPanels();
  if (ControlPanel* first = GetControlPanel(GetComponent<MenuPanelManager>())) {
    activePanel_ = first;
    first->OnOpen();
  }
}

void ControlsPanelManager::OnDestroy() {
  if (TheInstance().Get() == this) TheInstance().Reset();
}

void ControlsPanelManager::SetUpPanels() {
  panels_.clear();
  std::vector<ControlPanel*> all;
  GetComponentsInChildren(all, true);
  for (ControlPanel* p : all) {
    // Skipped since sub-panels are opened by index through their controller; several may carry the
    // same kind without clashing below.
    if (dynamic_cast<SubPanel*>(p)) continue;
    auto [it, added] = panels_.emplace(p->GetPanelType(), engine::Ref<ControlPanel>(p));
    if (!added)
      throw std::invalid_argument(std::string("Control panels '") + it->second->gameObject()->transform()->Path() +
                                  "' and '" + p->gameObject()->transform()->Path() + "' are both of the kind " +
                                  ControlsTypeName(p->GetPanelType()));
  }
  for (ControlsType kind : SwitchedTo)
    if (!panels_.count(kind))
      engine::log::Warning("Control panels under '{}': no panel of the kind {}", transform()->Path(),
                           ControlsTypeName(kind));
}

ControlPanel* ControlsPanelManager::GetControlPanel(MenuPanelManager* switcher) {
  // Sixteen steps bound the walk, so two switchers that name each other end in the error below
  // instead of looping forever.
  for (int depth = 0; switcher && depth < 16; ++depth) {
    engine::ui::PanelAnimator* first = switcher->FirstOpen.Get();
    engine::SceneObject* o = first ? first->gameObject() : nullptr;
    if (!o) break;
    if (ControlPanel* p = o->GetComponent<ControlPanel>()) return p;
    switcher = o->GetComponent<MenuPanelManager>();
  }
  const std::string where = switcher ? switcher->gameObject()->transform()->Path() : std::string("(no switcher)");
  engine::log::Error("Control panels: the switcher chain from '{}' opens no control panel", where);
  throw std::invalid_argument("Can't find ControlPanel component or MenuPanelManager");
}

engine::Transform* ControlsPanelManager::GetControlPanel(ControlsType type) {
  // Rebuilds first, so this lookup can throw on duplicate kinds and repeats the warnings;
  // activePanel_ is untouched.
  SetUpPanels();
  auto it = panels_.find(type);
  return it != panels_.end() && it->second ? it->second->transform() : nullptr;
}

void ControlsPanelManager::SwitchPanel(ControlsType type) {
  auto it = panels_.find(type);
  ControlPanel* next = it != panels_.end() ? it->second.Get() : nullptr;
  if (!next) {
    // A vehicle half entered is worse than a wrong panel: play goes on with the open one.
    engine::log::Error("Control panels: no panel of the kind {}; the open panel stays", ControlsTypeName(type));
    return;
  }
  // Returning before OnClose spares the widgets an off-and-on cycle when the open kind is
  // requested again.
  if (next == activePanel_.Get()) return;
  if (!panelManager_) panelManager_ = GetComponent<MenuPanelManager>();
  MenuPanelManager* switcher = panelManager_.Get();
  if (!switcher) {
    engine::log::Error("Control panels on '{}': no panel switcher on the object", transform()->Path());
    return;
  }
  // Closing comes first because the input layer refuses a virtual axis name that is still taken:
  // the open panel's widgets must release theirs before the next panel's register.
  if (ControlPanel* open = activePanel_.Get()) open->OnClose();
  switcher->OpenPanel(next->GetPanelAnimator());
  next->OnOpen();
  activePanel_ = next;
}

void ControlsPanelManager::SwitchSubPanel(ControlsType type, int subPanelIndex) {
  SwitchPanel(type);
  // Tests what is open after the switch. With the same kind already open SwitchPanel returns at
  // once and just the child changes.
  if (auto* sub = dynamic_cast<SubPanelsController*>(activePanel_.Get())) sub->OnOpen(subPanelIndex);
}

}  // namespace Game::GlobalComponent

using Game::GlobalComponent::ControlsPanelManager;
ENGINE_REFLECT_AS(ControlsPanelManager, engine::Behaviour, "ControlsPanelManager") {
  t.Method("SetUpPanels", &ControlsPanelManager::SetUpPanels);
}
