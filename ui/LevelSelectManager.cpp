/*
 * Builds the level buttons from saved records and carries a chosen level through to the scene
 * load. Awake fills each button with its record and a callback; a click runs from the button
 * through its controller to the manager, which stores the level, opens the loading panel and
 * schedules the load. Records are read once, while building, so later changes don't reach buttons
 * already made.
 */
#include "ui/LevelSelectManager.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelAnimator.h"
#include "engine/ui/Text.h"
#include "ui/MApplication.h"
#include "ui/MenuPanelManager.h"

void LevelButtonController::Awake() {
  if (engine::ui::Button* b = Button.Get()) {
    // The listener holds a Ref, checked at each click, instead of a raw this that could outlive
    // the controller.
    engine::Ref<LevelButtonController> self(this);
    b->onClick.AddListener([self] {
      if (LevelButtonController* c = self.Get()) c->SelectLevel();
    });
  }
}

void LevelButtonController::Init(LevelSelected levelSelected, const LevelInfo& levelInfo, int level) {
  _levelSelected = std::move(levelSelected);
  _levelInfo = levelInfo;
  _level = level;
  // A locked level shows no stars whatever its record says. A record of 5 with three star objects
  // shows 3.
  const int shown = levelInfo.IsAvailable() ? std::clamp(levelInfo.StarsCount(), 0, static_cast<int>(Stars.size())) : 0;
  for (size_t i = 0; i < Stars.size(); ++i)
    if (engine::SceneObject* star = Stars[i].Get()) star->SetActive(static_cast<int>(i) < shown);
  if (engine::ui::Button* b = Button.Get()) b->interactable = levelInfo.IsAvailable();
  if (engine::ui::Text* t = LevelText.Get()) t->text = std::to_string(level);
}

void LevelButtonController::SelectLevel() {
  // Does nothing until Init has supplied a callback.
  if (_levelSelected) _levelSelected(_level);
}

void LevelSelectManager::Awake() {
  // Must precede the loop, which reads each level's availability. The record is read, changed and
  // written back whole, so stars already stored for level 1 survive.
  LevelInfo first = LevelsProfile::GetLevelInfo(1);
  if (!first.IsAvailable()) {
    first._isAvailable = true;
    LevelsProfile::SetLevelInfo(1, first);
  }
  buttons_.clear();
  const engine::SceneObject* prefab = LevelButtonPrefab.Get();
  if (!prefab) return;
  engine::Ref<LevelSelectManager> self(this);
  for (int level = 1; level <= LevelsCount; ++level) {
    engine::SceneObject* copy = engine::Instantiate(prefab, transform());
    copy->transform()->SetLocalScale(engine::Vector3(1, 1, 1));
    auto* button = copy->GetComponent<LevelButtonController>();
    // Each copy comes from the same prefab, so the first failure ends the loop instead of logging
    // once per level.
    if (!button) {
      engine::log::Error("LevelSelectManager on '{}': the LevelButtonPrefab '{}' has no LevelButtonController",
                         gameObject()->name, prefab->name);
      engine::World::Destroy(copy);
      return;
    }
    button->Init(
        [self](int chosen) {
          if (LevelSelectManager* m = self.Get()) m->SelectLevel(chosen);
        },
        LevelsProfile::GetLevelInfo(level), level);
    // Activated after Init, so a copy of an inactive prefab appears already filled.
    copy->SetActive(true);
    buttons_.emplace_back(button);
  }
}

void LevelSelectManager::SelectLevel(int level) {
  engine::log::Debug("LevelSelect", "Selected level = {}", level);
  // Stored before the load is scheduled, so the level is set by the time LoadLevel runs.
  MApplication::SetCurrentLevel(level);
  if (::MenuPanelManager* menu = MenuPanelManager.Get()) menu->OpenPanel(LoadingPanel.Get());
  // The method is addressed by name; a rename has to change this string and the registration below
  // together.
  engine::Invoke(this, "LoadLevel", LoadDelay);
}

void LevelSelectManager::LoadLevel() {
  if (LoadGameScene) {
    LoadGameScene();
    return;
  }
  engine::SceneManager::LoadScene(GameScene);
}

ENGINE_REFLECT(LevelButtonController, engine::Behaviour) {
  t.Field("Stars", &LevelButtonController::Stars);
  t.Field("LevelText", &LevelButtonController::LevelText);
  t.Field("Button", &LevelButtonController::Button);
  t.Method("SelectLevel", &LevelButtonController::SelectLevel);
}

ENGINE_REFLECT(LevelSelectManager, engine::Behaviour) {
  t.Field("MenuPanelManager", &LevelSelectManager::MenuPanelManager);
  t.Field("LoadingPanel", &LevelSelectManager::LoadingPanel);
  t.Field("LevelButtonPrefab", &LevelSelectManager::LevelButtonPrefab);
  t.Field("LevelsCount", &LevelSelectManager::LevelsCount);
  t.Method("SelectLevel", &LevelSelectManager::SelectLevel);
  t.Method("LoadLevel", &LevelSelectManager::LoadLevel);
}
