#pragma once
// The death screen's delayed blink: its object appears three seconds after the
// screen shows and goes again three seconds later.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "engine/routine/Routine.h"

class MyDead : public engine::Behaviour {
 public:
  static constexpr float Delay = 3;

  engine::Ref<engine::SceneObject> Obj;

  void OnEnable() override;

 private:
  engine::Routine Blink();
};
