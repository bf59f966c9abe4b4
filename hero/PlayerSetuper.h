#pragma once
// Binds a playable character to the scene: the camera and the minimap follow
// it, the upgrade manager takes the HUD's panels, and it takes over the HUD
// links of the default character (ammunition, weapon image, buttons, stat
// displays). A character that can transform shows a transformation button on
// the panels it transforms in, instead of the get-in and get-out buttons.
// Model swaps move the hand placeholders (weapons, rope hook) to the new body.
#include <array>

#include "ui/ControlsType.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class PlayerSetuperHelper;

class PlayerSetuper {
 public:
  // HUD paths, under the HUD's root object.
  static constexpr const char* MainPanel = "Canvas/Game/Main/";
  static constexpr const char* CharacterControls = "Canvas/Game/Controls/Character/";
  static constexpr const char* OnGroundTransformation =
      "Canvas/Game/Controls/Character/OnGroundControls/Transformation";
  static constexpr const char* OnGroundGetIn = "Canvas/Game/Controls/Character/OnGroundControls/GetInButton";
  static constexpr const char* PanelTransformation = "Transformation";
  static constexpr const char* PanelGetOut = "GetOutButton";
  // The vehicle panels whose buttons the set-up switches, in this order.
  static constexpr std::array<Game::GlobalComponent::ControlsType, 5> allControlsPanels{
      Game::GlobalComponent::ControlsType::Moto, Game::GlobalComponent::ControlsType::Car,
      Game::GlobalComponent::ControlsType::Copter, Game::GlobalComponent::ControlsType::Mech,
      Game::GlobalComponent::ControlsType::Tank};
  // The hands of a character model and what hangs from them.
  static constexpr const char* RightHand = "metarig/hips/spine/chest/shoulder.R/upper_arm.R/forearm.R/hand.R";
  static constexpr const char* LeftHand = "metarig/hips/spine/chest/shoulder.L/upper_arm.L/forearm.L/hand.L";

  // UIGO null: the scene's game HUD.
  static void SetUpManagers(PlayerSetuperHelper* playerSetupHelperInstance, engine::SceneObject* UIGO);
  static void SetUpUI(PlayerSetuperHelper* playerSetupHelperInstance, PlayerSetuperHelper* defaultHelper,
                      engine::SceneObject* UIGO);
  // The new model in the old one's place, holding the old one's placeholders;
  // the old model is left to the caller.
  static engine::SceneObject* SwitchModel(PlayerSetuperHelper* playerSetupHelperInstance,
                                          const engine::SceneObject* newModelPrefab,
                                          engine::Transform* oldModelInstance);
  // The new transformation model, made inactive in the old one's place; the old one is destroyed.
  static engine::SceneObject* SwitchTransformationModel(PlayerSetuperHelper* playerSetupHelperInstance,
                                                        const engine::SceneObject* NewTransformationModel,
                                                        engine::Transform* OldTransformationModel);

  // The root object of the scene's game HUD, else null.
  static engine::SceneObject* GameHud();
};
