#pragma once
// Superpowers as catalogue items. Each kind switches one power of the
// controlled hero on or off; the hero's superpower slots call them when the
// loadout is restored, equipped or changed.
#include <vector>

#include "economy/GameItem.h"
#include "engine/object/Object.h"

namespace engine {
class SceneObject;
}
class PlayerCharacter;

class GameItemAbility : public GameItem {
 public:
  std::vector<engine::Ref<GameItem>> RelatedSkins;  // skins that belong to the power
  bool IsActive = false;                            // an active power, else a passive one

  virtual void Enable() {}
  virtual void Disable() {}

 protected:
  // The controlled hero; a warning naming the item kind when there is none.
  static PlayerCharacter* Hero(const char* what);
  static void ShowButton(const engine::Ref<engine::SceneObject>& button, bool on);
};

class GameItemFly : public GameItemAbility {
 public:
  engine::Ref<engine::SceneObject> FlyButton;
  bool ExplosionInvulnerInFly = false;
  bool CollisionInvulnerInFly = false;
  void Enable() override;
  void Disable() override;
};

class GameItemRope : public GameItemAbility {
 public:
  engine::Ref<engine::SceneObject> ShotRopeButton;
  bool UseInFly = false;
  void Enable() override;
  void Disable() override;
};

class GameItemSuperKick : public GameItemAbility {
 public:
  engine::Ref<engine::SceneObject> KickButton;
  void Enable() override;
  void Disable() override;
};

class GameItemSuperLanding : public GameItemAbility {
 public:
  bool SuperLandingExplosion = false;
  void Enable() override;
  void Disable() override;
};

class GameItemWallClimb : public GameItemAbility {
 public:
  void Enable() override;
  void Disable() override;
};
