#pragma once
// Presses and releases virtual buttons by name; the scene binds on-screen
// buttons' pointer-down and pointer-up events to these.
#include <string>

#include "engine/object/Behaviour.h"

namespace engine {

class ButtonHandler : public Behaviour {
 public:
  std::string Name;  // used when an event passes no name

  void SetDownState(const std::string& name);
  void SetUpState(const std::string& name);
};

}  // namespace engine
