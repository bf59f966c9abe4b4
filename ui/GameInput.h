#pragma once
// The base of the input presets: turns the raw controls into the hub's slots.
#include "engine/object/Behaviour.h"
#include "ui/InputFilter.h"
#include "ui/InputSlot.h"

#include <array>

namespace Game::Character::Input {

using InputSlots = std::array<Input, InputSlotCount>;

class GameInput : public engine::Behaviour {
 public:
  // The hub clears all slots before this preset writes them.
  bool ResetInputArray = true;
  InputFilter mouseFilter{10, 0.5f};
  InputFilter padFilter{10, 0.6f};
  float doubleClickTimeout = 0;

  virtual InputPreset PresetType() const = 0;
  virtual void UpdateInput(InputSlots& slots) = 0;

  // Stores the value in an enabled slot and marks it valid; a disabled slot is left untouched.
  static void SetInput(InputSlots& slots, InputType type, InputValue value);
};

}  // namespace Game::Character::Input
