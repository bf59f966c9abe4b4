#pragma once
// The player facade: how the rest of the game reaches the controlled hero.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "player/PlayerCharacter.h"

class PlayerInteractionsManager : public engine::Behaviour {
 public:
  // The registered facade, else the first found in the scene; null when the scene has none.
  static PlayerInteractionsManager* Instance();
  // The controlled hero; null without a facade or a hero. Others compare a hit
  // entity with it by identity to tell whether the entity is the hero.
  static PlayerCharacter* Player();

  // The player manager hands the current hero over here; owner is the hero's
  // component, so the facade forgets the hero when it is destroyed.
  void SetPlayer(PlayerCharacter* hero, const engine::Object* owner);

  void Awake() override;
  void OnDestroy() override;

  // The player sits in a vehicle (set by getting in and out).
  bool sitInVehicle = false;

 private:
  engine::InterfaceRef<PlayerCharacter> player_;
};
