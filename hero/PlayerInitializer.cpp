/*
 * Fills whichever of the four part references are unset from the character itself, then starts the
 * parts it has, passing over a missing one. The hero is registered with the interactions facade
 * before the weapons are set up, and the weapon slots are made before the weapons initialise. The
 * reflected names must match the spelling used by whatever looks them up.
 */
#include "hero/PlayerInitializer.h"

#include "combat/WeaponController.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "hero/SurfaceSensor.h"
#include "player/PlayerInteractionsManager.h"

ENGINE_REFLECT(PlayerInitializer, engine::Behaviour) {
  t.Field("PlayerAm", &PlayerInitializer::PlayerAm);
  t.Field("PlayerWc", &PlayerInitializer::PlayerWc);
  t.Field("PlayerStatus", &PlayerInitializer::PlayerStatus);
  t.Field("WaterSensor", &PlayerInitializer::WaterSensor);
  t.Method("Initialaize", &PlayerInitializer::Initialaize);
}

void PlayerInitializer::Initialaize() {
  if (!PlayerAm) PlayerAm = GetComponent<::AnimationController>();
  if (!PlayerWc) PlayerWc = GetComponent<::WeaponController>();
  if (!PlayerStatus) PlayerStatus = GetComponent<::Player>();
  // Only the sensor may sit on a child; the other three are looked for on the character's own
  // object.
  if (!WaterSensor) WaterSensor = GetComponentInChildren<::SurfaceSensor>(true);

  if (::AnimationController* locomotion = PlayerAm.Get()) locomotion->Initialization();
  if (::WeaponController* weapons = PlayerWc.Get()) {
    // The weapons ask the facade whether their holder is the hero while they are set up.
    if (::Player* hero = PlayerStatus.Get())
      if (PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance()) facade->SetPlayer(hero, hero);
    weapons->InstantiateSlots();
    weapons->Initialization();
  }
  if (::Player* hero = PlayerStatus.Get()) hero->Initialization(true);
  if (::SurfaceSensor* sensor = WaterSensor.Get()) sensor->Init();
}
