#pragma once
// Small marker components: an editor drawing aid, a trigger that keeps reporting
// continued contact, and the developer button that wipes the profile.
#include "engine/object/Behaviour.h"

class DrawGizmoOnTransform : public engine::Behaviour {};

namespace Game::GlobalComponent {
// Its empty trigger-stay hook keeps the physics reporting continued trigger contact for its object.
class ActivateOnTriggerStayHack : public engine::Behaviour {
 public:
  void OnTriggerStay(engine::Collider*) override {}
};
}  // namespace Game::GlobalComponent

class ClearPrefsButton : public engine::Behaviour {
 public:
  // Wipes the whole preferences store and zeroes money and gems.
  void Click();
};
