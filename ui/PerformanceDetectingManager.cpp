#include "ui/PerformanceDetectingManager.h"

#include "core/BaseProfile.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/PanelAnimator.h"
#include "ui/LoadSceneController.h"
#include "ui/MenuPanelManager.h"

ENGINE_REFLECT(PerformanceDetectingManager, engine::Behaviour) {
  t.Field("MenuPanelManager", &PerformanceDetectingManager::PanelManager);
}

namespace {
LoadSceneController* ControllerOf(engine::Behaviour* b, const char* who) {
  auto* c = b->GetComponent<LoadSceneController>();
  if (!c) engine::log::Error("{}: no LoadSceneController on \"{}\"", who, b->gameObject()->name);
  return c;
}
}  // namespace

void PerformanceDetectingManager::Start() {
  if (BaseProfile::ResolveValue<bool>(DetectedKey, false)) return;
  if (MenuPanelManager* panels = PanelManager.Get()) {
    // The menu's first page never shows before the benchmark: it is put away,
    // whether or not the switcher has opened it already.
    if (engine::ui::PanelAnimator* first = panels->FirstOpen.Get()) first->gameObject()->SetActive(false);
    panels->FirstOpen.Reset();
  }
  if (LoadSceneController* c = ControllerOf(this, "PerformanceDetectingManager")) c->Load();
}
