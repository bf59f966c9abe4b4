/*
 * Opens and closes the weapon-choice panel together with the game's pause, and gives out its
 * buttons by weapon category. ChooseWeaponManager polls the toggle button and calls OpenPanel or
 * ClosePanel; whether the panel is open is simply its object's active flag, with no second copy of
 * that state. Pause and resume both go through the HUD when there is one, else straight to
 * GameplayUtils.
 */
#include "combat/WeaponPanel/ChooseWeaponPanel.h"

#include "combat/WeaponManager.h"
#include "combat/WeaponPanel/UIWeaponHelper.h"
#include "core/GameplayUtils.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "player/PlayerInteractionsManager.h"
#include "ui/GameCursor.h"
#include "ui/UIGame.h"

namespace Game::Weapons {

ENGINE_REFLECT(ChooseWeaponPanel, engine::Behaviour) {
  t.Method("OpenPanel", &ChooseWeaponPanel::OpenPanel);
  t.Method("ClosePanel", &ChooseWeaponPanel::ClosePanel);
}

ENGINE_REFLECT(ChooseWeaponManager, engine::Behaviour) {
  t.Field("Panel", &ChooseWeaponManager::Panel);
  t.Field("UIWeaponHelper1", &ChooseWeaponManager::UIWeaponHelper1);
  t.Field("UIWeaponHelper2", &ChooseWeaponManager::UIWeaponHelper2);
  t.Field("UIWeaponHelper3", &ChooseWeaponManager::UIWeaponHelper3);
  t.Field("UIWeaponHelper4", &ChooseWeaponManager::UIWeaponHelper4);
  t.Field("UIWeaponHelper5", &ChooseWeaponManager::UIWeaponHelper5);
}

// ---------------------------------------------------------------- the panel

bool ChooseWeaponPanel::IsOpen() const { return gameObject()->activeSelf(); }

void ChooseWeaponPanel::OpenPanel() {
  const PlayerInteractionsManager* player = PlayerInteractionsManager::Instance();
  if (player && player->sitInVehicle) return;
  // Over another screen's pause (the pause menu, a dialog) it would resume
  // play when it closes, under that screen.
  if (IsOpen() || GameplayUtils::OnPause()) return;
  // Must be read before the pause below, which frees the mouse; afterwards the cursor would always
  // look unlocked.
  relockCursor_ = Game::Character::Input::GameCursor::IsLocked();
  gameObject()->SetActive(true);
  if (auto* hud = Game::UI::UIGame::Instance())
    hud->Pause();
  else
    GameplayUtils::PauseGame();
}

void ChooseWeaponPanel::ClosePanel() {
  // Closing a hidden panel must do nothing, because the resume below would end a pause that some
  // other screen holds.
  if (!IsOpen()) return;
  gameObject()->SetActive(false);
  if (auto* hud = Game::UI::UIGame::Instance())
    hud->Resume();
  else
    GameplayUtils::ResumeGame();
  // The mouse is locked again only if time really runs after the resume. If the scale is still 0,
  // something else keeps the game stopped and may need the free cursor.
  if (relockCursor_ && engine::Time::timeScale() > 0 && engine::World::Exists())
    if (auto* cursor = engine::World::Get().FindObjectOfType<Game::Character::Input::GameCursor>()) cursor->Lock();
  // Dropped even when no lock took place, so an old request can't carry over to a later close.
  relockCursor_ = false;
}

// ---------------------------------------------------------------- the holder

namespace {
engine::Ref<ChooseWeaponManager> instance;
}

ChooseWeaponManager* ChooseWeaponManager::Instance() {
  if (ChooseWeaponManager* m = instance.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  // Covers calls made before Awake has registered the holder. If the object or its component isn't
  // found, the result is null and the next call searches again.
  if (engine::SceneObject* o = engine::World::Get().Find(ObjectName))
    instance.Reset(o->GetComponent<ChooseWeaponManager>());
  return instance.Get();
}

void ChooseWeaponManager::Awake() { instance.Reset(this); }

// Only an unset chooseWeaponPanel is filled, so a panel assigned in the scene data wins over this
// one.
void ChooseWeaponManager::Start() {
  // The shot effects' manager closes the panel after a pick; it learns which one here.
  if (WeaponManager* weapons = WeaponManager::Instance())
    if (!weapons->chooseWeaponPanel)
      if (ChooseWeaponPanel* panel = Panel.Get()) weapons->chooseWeaponPanel = panel->gameObject();
}

void ChooseWeaponManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void ChooseWeaponManager::Update() {
  // The existence test comes first, so the state of an unregistered button is never asked for.
  if (!engine::CrossPlatformInput::ButtonExists(ToggleButton) ||
      !engine::CrossPlatformInput::GetButtonDown(ToggleButton))
    return;
  ChooseWeaponPanel* panel = Panel.Get();
  if (!panel) return;
  // A press while another screen holds the pause changes nothing: the panel is closed, and
  // OpenPanel refuses.
  if (panel->IsOpen())
    panel->ClosePanel();
  else
    panel->OpenPanel();
}

UIWeaponHelper* ChooseWeaponManager::GetUIWeaponHelperByType(ChannelTool::WeaponType type) const {
  switch (type) {
    case ChannelTool::WeaponType::hand:
      return UIWeaponHelper1.Get();
    case ChannelTool::WeaponType::coldweapon:
      return UIWeaponHelper2.Get();
    case ChannelTool::WeaponType::pistol:
      return UIWeaponHelper3.Get();
    case ChannelTool::WeaponType::smallweapon:
      return UIWeaponHelper4.Get();
    case ChannelTool::WeaponType::heavyweapon:
      return UIWeaponHelper5.Get();
  }
  return nullptr;
}

}  // namespace Game::Weapons
