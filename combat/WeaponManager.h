#pragma once
// The scene's shared shot effects: one muzzle-flash light that jumps to the
// muzzle of whoever fires, three muzzle particle effects (gun, laser, the other
// laser) and the bullet trace.
#include "combat/ShotSFXType.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class Light;
class SceneObject;
class Transform;
}  // namespace engine

namespace Game::Character::CharacterController {
class GunSFX;
}

namespace Game::Weapons {

class WeaponManager : public engine::Behaviour {
 public:
  // Kept for the weapons' trace lifetime; no step of the effects reads it.
  static constexpr float TracerDestroyTime = 1.0f;

  engine::Ref<engine::Light> FlashLight;
  engine::Ref<Game::Character::CharacterController::GunSFX> GunShotSfx;
  engine::Ref<Game::Character::CharacterController::GunSFX> LaserShotSfx;
  engine::Ref<Game::Character::CharacterController::GunSFX> AlternativeLaserShotSfx;
  bool DoFlash = true;
  float FlashDuration = 0.1f;
  engine::Ref<engine::SceneObject> chooseWeaponPanel;

  float flashTimeout = 0;
  bool isFlashing = false;

  static WeaponManager* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void StartShootSFX(engine::Transform* muzzle, ShotSFXType type);
  // The template and the length are the weapon's; the one trace of the scene is moved and emitted.
  void StartTraceSfx(engine::Transform* muzzle, const engine::SceneObject* traceTemplate,
                     const engine::Vector3& shotDirection, float traceLength);
  Game::Character::CharacterController::GunSFX* GetShotSFX(ShotSFXType type) const;
  void StopShootSFX();
  void ResetShootSFX();
  // After a pick on the weapon-choice panel: the panel goes, the game sounds
  // and the time scale of before the pause come back.
  void CloseWeaponPanel();
};

}  // namespace Game::Weapons
