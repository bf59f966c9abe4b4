/*
 * Stands in for a seated driver as a target: Init binds it to the occupant, OnHit drops a hit,
 * passes it to the hero or takes it itself, and OnDie hands the object back to the pool.
 */
#include "vehicles/DriverStatus.h"

#include "core/PoolManager.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "hero/Player.h"
#include "player/PlayerInteractionsManager.h"

namespace Game::Enemy {

ENGINE_REFLECT_AS(DriverStatus, HitEntity, "DriverStatus") {
  t.Field("IsPlayer", &DriverStatus::IsPlayer);
  t.Field("InArmoredVehicle", &DriverStatus::InArmoredVehicle);
  t.Field("driver", &DriverStatus::driver);
}

void DriverStatus::Init(engine::SceneObject* driverObject, bool vulnerable) {
  Initialization(true);
  InArmoredVehicle = !vulnerable;
  Dead = false;
  driver = driverObject;
  // The object is reused through the pool, so the last occupant's hero link and flag are cleared
  // before the new one is looked at; a null driver leaves both cleared.
  playerScript.Reset();
  IsPlayer = false;
  if (::Player* hero = driverObject ? driverObject->GetComponent<::Player>() : nullptr) {
    playerScript = hero;
    Health.Setup(hero->Health.Current, hero->Health.Max);
    Defence = hero->Defence;
    Faction = hero->Faction;
    IsPlayer = true;
  }
}

void DriverStatus::OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
                         const engine::Vector3& hitVector, float defenceReduction) {
  ::Player* hero = playerScript.Get();
  // Armour stops every damage type but Instant, except for a hero whose IsTransformer is set: his
  // hits go through.
  if (InArmoredVehicle && damageType != DamageType::Instant && !(IsPlayer && hero && hero->IsTransformer)) return;
  if (IsPlayer && hero) {
    hero->OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
    return;
  }
  HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
}

void DriverStatus::OnDie() {
  HitEntity::OnDie();
  if (IsPlayer)
    if (PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance()) facade->DieInCar();
  if (PoolManager* pool = PoolManager::Instance()) pool->ReturnToPool(gameObject());
}

}  // namespace Game::Enemy
