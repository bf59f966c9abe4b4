#pragma once
// On the animator's melee states: when one is entered, the swing it shows
// (the animator's integer "Melee") is started once on the holder's weapon.
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/object/Object.h"

class WeaponController;

class MeleeHitAssistant : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

 private:
  engine::Ref<WeaponController> weaponController;
  bool pending = false;  // the swing of this state is still to be started
  int meleeAttackState = 0;
};
