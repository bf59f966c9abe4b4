#pragma once
// Initialises a playable character's parts in the one order they rely on:
// the locomotion controller, the weapons, the hero entity, the surface sensor.
// The player manager runs it for a character switched in; without a manager the
// hero runs it from his own start.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class AnimationController;
class WeaponController;
class Player;
class SurfaceSensor;

class PlayerInitializer : public engine::Behaviour {
 public:
  // Each is taken from the character when not set.
  engine::Ref<::AnimationController> PlayerAm;
  engine::Ref<::WeaponController> PlayerWc;
  engine::Ref<::Player> PlayerStatus;
  engine::Ref<::SurfaceSensor> WaterSensor;

  void Initialaize();
};
