/*
 * Registers the helper's options for reflection under string names, and tells by a linear search
 * of the listed panels whether the character transforms in a given one.
 */
#include "hero/PlayerSetuperHelper.h"

#include <algorithm>

#include "combat/WeaponController.h"
#include "engine/reflect/Registry.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "hero/PlayerInitializer.h"

ENGINE_REFLECT(PlayerSetuperHelper, engine::Behaviour) {
  t.Field("PlayerScript", &PlayerSetuperHelper::PlayerScript);
  t.Field("WeaponController", &PlayerSetuperHelper::WeaponController);
  t.Field("AnimationController", &PlayerSetuperHelper::AnimationController);
  t.Field("Initializer", &PlayerSetuperHelper::Initializer);
  t.Field("CameraModeType", &PlayerSetuperHelper::CameraModeType);
  t.Field("CollisionConfigName", &PlayerSetuperHelper::CollisionConfigName);
  t.Field("Rope", &PlayerSetuperHelper::Rope);
  t.Field("SuperFly", &PlayerSetuperHelper::SuperFly);
  t.Field("SuperKick", &PlayerSetuperHelper::SuperKick);
  t.Field("TransformationControlsPanels", &PlayerSetuperHelper::TransformationControlsPanels);
}

// An empty list gives false for every kind, in line with CanTransform. With Car and Tank listed,
// Car gives true and Moto false; order and duplicates do not matter.
bool PlayerSetuperHelper::TransformsIn(Game::GlobalComponent::ControlsType kind) const {
  return std::find(TransformationControlsPanels.begin(), TransformationControlsPanels.end(), kind) !=
         TransformationControlsPanels.end();
}
