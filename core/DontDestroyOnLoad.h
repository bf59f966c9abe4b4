#pragma once
// A marker placed on objects in the editor; it changes nothing by itself.
#include "engine/object/Behaviour.h"

class DontDestroyOnLoad : public engine::Behaviour {
 public:
  void Awake() override {}
};
