/*
 * Hands the scene's camera, minimap and HUD over to a playable character, and swaps character
 * models. The functions keep no state: they work on the helpers and objects passed in and on the
 * scene's singletons, passing over parts that are absent. HUD links are copied from the default
 * character, so that one must still hold them when SetUpUI runs. Both set-up functions fall back
 * to the scene's game HUD when given none. The two model functions build the replacement where the
 * old model stands, but only the transformation swap destroys the old one.
 */
#include "hero/PlayerSetuper.h"

#include "camera/CameraManager.h"
#include "combat/WeaponController.h"
#include "engine/anim/Animator.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/scene/Templates.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "hero/PlayerSetuperHelper.h"
#include "hero/SuperKick.h"
#include "player/UpgradeManager.h"
#include "ui/ControlsPanelManager.h"
#include "ui/MiniMap.h"
#include "ui/UIGame.h"
#include "ui/UISetUpHelper.h"

namespace {

using Game::GlobalComponent::ControlsPanelManager;

// A null parent is accepted because SetUpUI may have no HUD, and a controls panel may be missing.
void Show(engine::Transform* under, const char* path, bool on) {
  if (!under) return;
  // Our HUD lacks the buttons of characters it has no use for (no one transforms yet): nothing to switch.
  if (engine::Transform* t = under->Find(path)) t->gameObject()->SetActive(on);
}

void Show(const std::vector<engine::Ref<engine::SceneObject>>& buttons, bool on) {
  for (const auto& b : buttons)
    if (engine::SceneObject* o = b.Get()) o->SetActive(on);
}

// Moves what hangs from one hand to the matching hand of the new model, keeping its local pose.
void MovePlaceholder(engine::Transform* oldHand, engine::Transform* newHand, const char* name) {
  // If either hand is missing, the placeholder stays on the old model, and would go with it if the
  // caller destroys that.
  if (!oldHand || !newHand) return;
  if (engine::Transform* placeholder = oldHand->Find(name)) placeholder->SetParent(newHand, false);
}

}  // namespace

engine::SceneObject* PlayerSetuper::GameHud() {
  Game::UI::UIGame* hud = Game::UI::UIGame::Instance();
  return hud ? hud->transform()->root()->gameObject() : nullptr;
}

void PlayerSetuper::SetUpManagers(PlayerSetuperHelper* helper, engine::SceneObject* UIGO) {
  if (!helper) return;
  // The HUD is needed only for the upgrade panels; the camera and the minimap are set even when
  // none is found.
  if (!UIGO) UIGO = GameHud();
  if (auto* cameras = Game::Character::CameraManager::Instance()) cameras->SetCameraTarget(helper->transform());
  if (MiniMap* map = MiniMap::Instance()) map->SetTarget(helper->gameObject());
  if (UIGO)
    if (const UISetUpHelper* panels = UIGO->GetComponent<UISetUpHelper>())
      if (UpgradeManager* upgrades = UpgradeManager::Instance()) upgrades->Panels = panels->Panels;
}

// Does nothing unless both helpers are given. Each group of links is copied only when both
// characters have the part concerned, so one missing part does not hold back the others.
void PlayerSetuper::SetUpUI(PlayerSetuperHelper* helper, PlayerSetuperHelper* defaultHelper,
                            engine::SceneObject* UIGO) {
  if (!helper || !defaultHelper) return;
  if (!UIGO) UIGO = GameHud();
  // The number of panels decides which buttons show. With 0, the get-in and get-out buttons show
  // and the transformation ones are hidden. With 2, get-in and get-out are hidden, the on-ground
  // transformation button shows, and a vehicle panel shows its own only if TransformsIn accepts
  // that kind.
  const std::size_t n = helper->TransformationControlsPanels.size();

  if (::WeaponController* weapons = helper->WeaponController.Get())
    if (const ::WeaponController* original = defaultHelper->WeaponController.Get()) {
      weapons->AmmoText = original->AmmoText;
      weapons->WeaponImage = original->WeaponImage;
    }

  if (::SuperKick* kick = helper->GetComponentInChildren<::SuperKick>(true))
    if (const ::SuperKick* original = defaultHelper->GetComponentInChildren<::SuperKick>(true))
      kick->SuperKickButton = original->SuperKickButton;

  if (::AnimationController* locomotion = helper->AnimationController.Get())
    if (const ::AnimationController* original = defaultHelper->AnimationController.Get()) {
      locomotion->SprintButton = original->SprintButton;
      locomotion->ShootRopeButtons = original->ShootRopeButtons;
      // The list has to be copied first, since Show switches the buttons it holds. They are the
      // same HUD objects the default character refers to, so hiding them here hides them for him
      // too.
      Show(locomotion->ShootRopeButtons, helper->Rope);
      locomotion->flyInputs = original->flyInputs;
      Show(locomotion->flyInputs, helper->SuperFly);
    }

  if (::Player* hero = helper->PlayerScript.Get())
    if (::Player* original = defaultHelper->PlayerScript.Get()) {
      // Only the display link is taken over; the hero keeps his own health and stamina values.
      hero->Health.StatDisplay = original->Health.StatDisplay;
      hero->stats.stamina.StatDisplay = original->stats.stamina.StatDisplay;
    }

  engine::Transform* hud = UIGO ? UIGO->transform() : nullptr;
  Show(hud, OnGroundTransformation, n > 0);
  Show(hud, OnGroundGetIn, n < 1);
  // Without a panel manager the vehicle panels keep their buttons as they were.
  if (ControlsPanelManager* panels = ControlsPanelManager::Instance())
    for (Game::GlobalComponent::ControlsType kind : allControlsPanels) {
      engine::Transform* panel = panels->GetControlPanel(kind);
      Show(panel, PanelTransformation, n >= 1 && helper->TransformsIn(kind));
      Show(panel, PanelGetOut, n < 1);
    }
}

// Returns null and changes nothing when the prefab or the old model is missing. A null helper
// still gets the new model with its placeholders, but then no controller or animator is told of
// it.
engine::SceneObject* PlayerSetuper::SwitchModel(PlayerSetuperHelper* helper, const engine::SceneObject* newModelPrefab,
                                                engine::Transform* oldModelInstance) {
  if (!newModelPrefab || !oldModelInstance) return nullptr;
  engine::Transform* oldRight = oldModelInstance->Find(RightHand);
  engine::Transform* oldLeft = oldModelInstance->Find(LeftHand);

  // Built under the old model's parent, so for a while both bodies stand in the same spot until
  // the caller removes the old one.
  engine::SceneObject* model = engine::Instantiate(newModelPrefab, oldModelInstance->position(),
                                                   oldModelInstance->rotation(), oldModelInstance->parent());
  engine::Transform* newRight = model->transform()->Find(RightHand);
  engine::Transform* newLeft = model->transform()->Find(LeftHand);
  MovePlaceholder(oldRight, newRight, "WeaponsPlaceholder");
  MovePlaceholder(oldRight, newRight, "HookPlaceholder");
  MovePlaceholder(oldLeft, newLeft, "LeftWeaponsPlaceholder");
  // The renderer has no shadow, motion-vector or probe switches: the new meshes keep their defaults.

  if (::AnimationController* locomotion = helper ? helper->AnimationController.Get() : nullptr) {
    locomotion->characterModel = model;
    // The animator beside the controller drives the body, so it takes the avatar from the new
    // model's own animator. If the model has none, the former avatar stays.
    if (auto* animator = locomotion->GetComponent<engine::Animator>())
      if (const auto* source = model->GetComponentInChildren<engine::Animator>(true))
        animator->SetAvatar(source->avatarAsset());
  }
  return model;
}

engine::SceneObject* PlayerSetuper::SwitchTransformationModel(PlayerSetuperHelper*,
                                                              const engine::SceneObject* NewTransformationModel,
                                                              engine::Transform* OldTransformationModel) {
  if (!NewTransformationModel || !OldTransformationModel) return nullptr;
  engine::SceneObject* model =
      engine::Instantiate(NewTransformationModel, OldTransformationModel->position(),
                          OldTransformationModel->rotation(), OldTransformationModel->parent());
  // Switched off at once, so the new form stays hidden until something activates it.
  model->SetActive(false);
  // The old object goes last, because its position, rotation and parent were needed to place the
  // new one. Callers must drop any pointer to it and use the returned model.
  engine::Destroy(OldTransformationModel->gameObject());
  return model;
}
