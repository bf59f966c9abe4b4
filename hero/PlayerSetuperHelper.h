#pragma once
// Carried by each playable character's root: its main parts and its options,
// read by the character set-up and the player manager.
#include <string>
#include <vector>

#include "camera/ModesType.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "ui/ControlsType.h"

class AnimationController;
class WeaponController;
class Player;
class PlayerInitializer;

class PlayerSetuperHelper : public engine::Behaviour {
 public:
  engine::Ref<::Player> PlayerScript;
  engine::Ref<::WeaponController> WeaponController;
  engine::Ref<::AnimationController> AnimationController;
  engine::Ref<::PlayerInitializer> Initializer;
  Game::Character::Modes::Type CameraModeType = Game::Character::Modes::Type::ThirdPerson;
  std::string CollisionConfigName = "Default";
  bool Rope = false;
  bool SuperFly = false;
  bool SuperKick = false;
  // The vehicle panels that show a transformation button; empty: the character cannot transform.
  std::vector<Game::GlobalComponent::ControlsType> TransformationControlsPanels;

  bool CanTransform() const { return !TransformationControlsPanels.empty(); }
  bool TransformsIn(Game::GlobalComponent::ControlsType kind) const;
};
