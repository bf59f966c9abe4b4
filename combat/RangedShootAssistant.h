#pragma once
// On the animator's shooting state: while it plays, the holder carries out its
// pending attack request; the gun's own cool-down sets the rate of fire.
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/object/Object.h"

class WeaponController;

class RangedShootAssistant : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

 private:
  engine::Ref<WeaponController> weaponController;
};
