#pragma once
// The world pickups' service; names the catalogue items of the consumables.
#include "economy/GameItem.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class PickUpManager : public engine::Behaviour {
 public:
  engine::Ref<GameItem> HealthKitGameItem;
  engine::Ref<GameItem> BodyArmorGameItem;

  // The registered manager, else the first found in the scene; null when there is none.
  static PickUpManager* Instance();

  void Awake() override;
  void OnDestroy() override;
};
