/*
 * Stores one control's value in the slot array, keeping Value and Valid in step.
 */
#include "ui/GameInput.h"

#include "engine/reflect/Registry.h"

namespace Game::Character::Input {

void GameInput::SetInput(InputSlots& slots, InputType type, InputValue value) {
  // The type's number is the index, so it must be below InputSlotCount.
  Input& slot = slots[static_cast<size_t>(type)];
  if (!slot.Enabled) return;
  slot.Value = std::move(value);
  slot.Valid = true;
}

}  // namespace Game::Character::Input

using Game::Character::Input::GameInput;
ENGINE_REFLECT_AS(GameInput, engine::Behaviour, "GameInput") {}
