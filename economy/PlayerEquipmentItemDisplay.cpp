/*
 * Keeps a static list of listeners and passes each new item count on to them, so callers such as
 * BodyArmorManager need no display object.
 */
#include "economy/PlayerEquipmentItemDisplay.h"

#include "engine/reflect/Registry.h"

#include <algorithm>

ENGINE_REFLECT(PlayerEquipmentItemDisplay, engine::Behaviour) {}

int PlayerEquipmentItemDisplay::AddAmountListener(AmountChanged listener) {
  // Ids count upwards and are not reused, so a stale id cannot remove a newer listener.
  const int id = nextId_++;
  OnAmountChanged.push_back({id, std::move(listener)});
  return id;
}

void PlayerEquipmentItemDisplay::RemoveAmountListener(int id) {
  std::erase_if(OnAmountChanged, [id](const Listener& l) { return l.id == id; });
}

void PlayerEquipmentItemDisplay::CallEvent(GameItem* gameItem, int amount) {
  // Over a copy: a display may unsubscribe while it is told.
  const auto listeners = OnAmountChanged;
  for (auto& l : listeners)
    if (l.fn) l.fn(gameItem, amount);
}
