/*
 * Reports a vehicle to the player's vehicle side for as long as it stays inside the sensor's
 * trigger.
 */
#include "hero/CharacterSensor.h"

#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "hero/HeroVehicle.h"
#include "hero/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerVehicleSide.h"

ENGINE_REFLECT(CharacterSensor, engine::Behaviour) {}

void CharacterSensor::OnTriggerStay(engine::Collider* other) {
  if (!other) return;
  // The collider may sit on a part of the vehicle, so the parents are searched too.
  auto* vehicle = dynamic_cast<engine::Component*>(other->gameObject()->GetComponentInParent<HeroVehicle>());
  if (!vehicle) return;
  PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance();
  PlayerVehicleSide* side = facade ? facade->VehicleSide() : nullptr;
  if (!side) return;
  const auto* hero = dynamic_cast<const Player*>(PlayerInteractionsManager::Player());
  // While the hero is moving to a car, a touched vehicle is an obstacle on his way, not a new
  // candidate to enter.
  if (hero && hero->MoveToCar)
    side->AddObstacle(vehicle);
  else
    side->NewNearestVehicle(vehicle);
}
