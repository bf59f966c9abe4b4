#pragma once
// Hides its own object; bound to close buttons and to animation events.
#include "engine/object/Behaviour.h"

class HidePanel : public engine::Behaviour {
 public:
  void DeActive();
};
