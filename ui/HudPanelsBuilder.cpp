// The game HUD's dialog as a scene part: the yes/no dialog from data/ui, placed
// by any scene that names the builder "HudPanels" (the exit to the menu asks it).
#include "engine/scene/SceneManager.h"
#include "engine/ui/Panels.h"

namespace {
[[maybe_unused]] const bool registered = [] {
  engine::SceneManager::RegisterBuilder("HudPanels",
                                        [](engine::Scene&) { engine::ui::Panels::Instantiate("YesNoPanel", nullptr); });
  return true;
}();
}  // namespace
