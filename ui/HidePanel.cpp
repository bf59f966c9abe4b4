/*
 * Switches objects off and on: one component hides its own object on call, the other follows
 * whether the player sits in a vehicle.
 */
#include "ui/HidePanel.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "player/PlayerInteractionsManager.h"

ENGINE_REFLECT(HidePanel, engine::Behaviour) { t.Method("DeActive", &HidePanel::DeActive); }

void HidePanel::DeActive() { gameObject()->SetActive(false); }

ENGINE_REFLECT(HideMe, engine::Behaviour) {
  t.Field("Models", &HideMe::Models);
  t.Field("isHiden", &HideMe::isHiden);
}

void HideMe::Update() {
  const PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance();
  const bool inVehicle = facade && facade->sitInVehicle;
  // Acts only on a change; without a facade the player counts as on foot.
  if (inVehicle == isHiden) return;
  for (auto& m : Models)
    if (engine::SceneObject* o = m.Get()) o->SetActive(!inVehicle);
  isHiden = inVehicle;
}
