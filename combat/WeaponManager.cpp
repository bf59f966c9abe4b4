/*
 * Runs the scene's shared muzzle flash, shot particles and bullet trace, and closes the
 * weapon-choice panel. StartShootSFX moves the light to the muzzle, lights it and arms a
 * countdown, which Update runs down until StopShootSFX turns the light off. The light and its
 * countdown are shared by all shooters, so a new shot takes both over from the one before.
 */
#include "combat/WeaponManager.h"

#include "combat/GunSFX.h"
#include "combat/TraceSFX.h"
#include "combat/WeaponPanel/ChooseWeaponPanel.h"
#include "core/GameplayUtils.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Light.h"
#include "engine/time/Time.h"

namespace Game::Weapons {

using Game::Character::CharacterController::GunSFX;

namespace {
engine::Ref<WeaponManager> instance;
}

WeaponManager* WeaponManager::Instance() { return instance.Get(); }

void WeaponManager::Awake() {
  instance.Reset(this);
  if (engine::Light* light = FlashLight.Get()) light->intensity = 0;
}

void WeaponManager::OnDestroy() {
  // Clears the registration only if it is still this object's, so a manager that woke later keeps
  // its place when an older one is destroyed.
  if (instance.Get() == this) instance.Reset();
}

void WeaponManager::Update() {
  if (!DoFlash || !isFlashing) return;
  // With FlashDuration 0.1 and frames of 0.04 s the timeout goes 0.06, 0.02, -0.02, so the third
  // update ends the flash.
  flashTimeout -= engine::Time::deltaTime();
  if (flashTimeout < 0) StopShootSFX();
}

GunSFX* WeaponManager::GetShotSFX(ShotSFXType type) const {
  switch (type) {
    case ShotSFXType::Laser:
      return LaserShotSfx.Get();
    case ShotSFXType::AlternativeLaser:
      return AlternativeLaserShotSfx.Get();
    default:
      return GunShotSfx.Get();
  }
}

void WeaponManager::StartShootSFX(engine::Transform* muzzle, ShotSFXType type) {
  if (!muzzle) return;
  if (engine::Light* light = FlashLight.Get()) {
    // As a child of the muzzle the light follows a moving gun while it is lit.
    light->transform()->SetParent(muzzle, false);
    light->transform()->SetLocalPosition(engine::Vector3(0, 0, 0));
    light->intensity = 1;
  }
  isFlashing = true;
  // The time is set anew, not added up: shots that come faster than FlashDuration keep the light
  // on without a gap.
  flashTimeout = FlashDuration;
  if (GunSFX* sfx = GetShotSFX(type)) sfx->Emit(muzzle->position(), muzzle->forward());
}

void WeaponManager::StartTraceSfx(engine::Transform* muzzle, const engine::SceneObject*,
                                  const engine::Vector3& shotDirection, float) {
  if (!muzzle) return;
  if (TraceSFX* trace = TraceSFX::Instance()) trace->Emit(muzzle->position(), shotDirection);
}

void WeaponManager::StopShootSFX() {
  if (!isFlashing) return;
  if (engine::Light* light = FlashLight.Get()) light->intensity = 0;
  isFlashing = false;
}

void WeaponManager::ResetShootSFX() {
  StopShootSFX();
  // Back under the manager, so a weapon that goes away does not take the scene's flash with it.
  if (engine::Light* light = FlashLight.Get()) light->transform()->SetParent(transform(), false);
}

void WeaponManager::CloseWeaponPanel() {
  engine::SceneObject* panel = chooseWeaponPanel.Get();
  // The panel's own close also gives a mouse it freed back to the camera.
  if (ChooseWeaponPanel* choose = panel ? panel->GetComponent<ChooseWeaponPanel>() : nullptr;
      choose && choose->IsOpen()) {
    // ClosePanel resumes the game itself, so the return keeps the fallback below from resuming a
    // second time.
    choose->ClosePanel();
    return;
  }
  // Only a shown panel holds a pause to let go of.
  if (!panel || !panel->activeSelf()) return;
  // Reached when the shown object has no ChooseWeaponPanel component to do the closing.
  panel->SetActive(false);
  GameplayUtils::ResumeGame();
}

}  // namespace Game::Weapons

using Game::Weapons::WeaponManager;
ENGINE_REFLECT(WeaponManager, engine::Behaviour) {
  t.Field("FlashLight", &WeaponManager::FlashLight);
  t.Field("GunShotSfx", &WeaponManager::GunShotSfx);
  t.Field("LaserShotSfx", &WeaponManager::LaserShotSfx);
  t.Field("AlternativeLaserShotSfx", &WeaponManager::AlternativeLaserShotSfx);
  t.Field("DoFlash", &WeaponManager::DoFlash);
  t.Field("FlashDuration", &WeaponManager::FlashDuration);
  t.Field("chooseWeaponPanel", &WeaponManager::chooseWeaponPanel);
  t.Method("StopShootSFX", &WeaponManager::StopShootSFX);
  t.Method("ResetShootSFX", &WeaponManager::ResetShootSFX);
}
