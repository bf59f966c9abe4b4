/*
 * Holds two independent flags, both false until set from outside.
 */
#pragma once
// Editor data only.
#include "engine/object/Behaviour.h"

class TempToggleControls : public engine::Behaviour {
 public:
  bool mobileControl = false;
  bool IsMobileControl = false;
};
