#pragma once
// Hides its own object; bound to close buttons and to animation events.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class HidePanel : public engine::Behaviour {
 public:
  void DeActive();
};

// Hides its models while the player sits in a vehicle and shows them again
// when he gets out (HUD parts that make no sense at the wheel).
class HideMe : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> Models;
  bool isHiden = false;

  void Update() override;
};
