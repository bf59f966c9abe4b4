#pragma once
// The hit entity of whoever sits in a vehicle's driver seat. The hero's seat
// hands every hit on to the hero himself; its death is the hero's death in the car.
#include "combat/HitEntity.h"
#include "engine/object/Object.h"
#include "hero/HeroVehicle.h"

class Player;

namespace Game::Enemy {

class DriverStatus : public HitEntity, public SeatEntity {
 public:
  bool IsPlayer = false;
  bool InArmoredVehicle = false;
  engine::Ref<engine::SceneObject> driver;
  engine::Ref<::Player> playerScript;

  void Init(engine::SceneObject* driverObject, bool vulnerable) override;
  void OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
             const engine::Vector3& hitVector, float defenceReduction) override;
  void OnDie() override;
};

}  // namespace Game::Enemy
