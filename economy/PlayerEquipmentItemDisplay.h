#pragma once
// The HUD button of one consumable (body armor or health kit). Its class event
// tells every display the new owned count of an item.
#include "economy/GameItem.h"
#include "engine/object/Behaviour.h"

#include <functional>
#include <vector>

class PlayerEquipmentItemDisplay : public engine::Behaviour {
 public:
  using AmountChanged = std::function<void(GameItem* gameItem, int amount)>;

  // Returns an id for RemoveAmountListener.
  static int AddAmountListener(AmountChanged listener);
  static void RemoveAmountListener(int id);
  // Raises the amount-changed event; nothing when nobody listens.
  static void CallEvent(GameItem* gameItem, int amount);

 private:
  struct Listener {
    int id;
    AmountChanged fn;
  };
  static inline std::vector<Listener> OnAmountChanged;
  static inline int nextId_ = 1;
};
