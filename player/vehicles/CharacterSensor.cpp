/*
 * Resolves a collider inside the trigger to the vehicle it belongs to and hands that to
 * PlayerVehicleInteractions as a candidate or as an obstacle.
 */
#include "player/vehicles/CharacterSensor.h"

#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "hero/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/vehicles/PlayerVehicleInteractions.h"
#include "vehicles/DrivableVehicle.h"

ENGINE_REFLECT(CharacterSensor, engine::Behaviour) {}

void CharacterSensor::OnTriggerStay(engine::Collider* other) {
  if (!other) return;
  DrivableVehicle* vehicle = other->gameObject()->GetComponentInParent<DrivableVehicle>();
  if (!vehicle) return;
  PlayerVehicleInteractions* side = PlayerVehicleInteractions::Instance();
  if (!side) return;
  const auto* hero = dynamic_cast<const Player*>(PlayerInteractionsManager::Player());
  // The call repeats while a vehicle stays inside; a candidate already listed is ignored there.
  if (hero && hero->MoveToCar)
    side->AddObstacle(vehicle);
  else
    side->NewNearestVehicle(vehicle);
}
