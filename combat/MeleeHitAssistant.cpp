/*
 * Hands the swing picked in the animator to the holder's WeaponController: entering a state notes
 * the swing, and the state's first update starts it.
 */
#include "combat/MeleeHitAssistant.h"

#include "combat/WeaponController.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(MeleeHitAssistant, engine::StateMachineBehaviour) {}

void MeleeHitAssistant::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  pending = true;
  meleeAttackState = animator.GetInteger("Melee");
  weaponController = animator.GetComponent<WeaponController>();
  if (!weaponController) engine::log::Debug("Weapons", "Can't find WeaponController");
}

void MeleeHitAssistant::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  if (!pending) return;
  // Cleared before the call, so later updates of this state start nothing.
  pending = false;
  if (WeaponController* c = weaponController.Get()) c->MeleeWeaponAttack(meleeAttackState);
}
