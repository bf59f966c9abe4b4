#pragma once
// One input slot of the hub: the last value a preset wrote and whether it was
// written since the last clear.
#include "engine/math/Types.h"
#include "ui/InputTypes.h"

#include <variant>

namespace Game::Character::Input {

using InputValue = std::variant<std::monostate, bool, float, engine::Vector2, engine::Vector3>;

class Input {
 public:
  bool Valid = false;
  InputType Type = InputType::Pan;
  InputValue Value;
  // A disabled slot takes no writes, so it stays invalid after a clear.
  bool Enabled = true;
};

}  // namespace Game::Character::Input
