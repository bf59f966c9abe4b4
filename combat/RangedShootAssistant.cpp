/*
 * Asks the holder's weapon controller to attack on each update of the animator state; the
 * controller is looked up once, on entry, and a missing one is skipped.
 */
#include "combat/RangedShootAssistant.h"

#include "combat/WeaponController.h"
#include "engine/anim/Animator.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(RangedShootAssistant, engine::StateMachineBehaviour) {}

void RangedShootAssistant::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  weaponController = animator.GetComponent<WeaponController>();
}

void RangedShootAssistant::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  if (WeaponController* c = weaponController.Get()) c->AttackWithWeapon();
}
