// The main menu's screen as a scene part: the menu panel and the yes/no dialog
// from data/ui, placed by any scene that names the builder "MenuPanels".
#include "engine/scene/SceneManager.h"
#include "engine/ui/Panels.h"

namespace {
[[maybe_unused]] const bool registered = [] {
  engine::SceneManager::RegisterBuilder("MenuPanels", [](engine::Scene&) {
    engine::ui::Panels::Instantiate("MainMenu", nullptr);
    engine::ui::Panels::Instantiate("YesNoPanel", nullptr);
  });
  return true;
}();
}  // namespace
