/*
 * Repeats attacks while the fire control is held in a shooting animation. Entering the state finds
 * the shooter, sets the playback speed and marks the shot as taken. Updates clear that mark once
 * the early part of the cycle has passed, and an update that finds it cleared asks for an attack
 * if fire is held.
 */
#include "combat/ShootingAssistant.h"

#include "combat/AimedWeapon.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "ui/InputManager.h"

namespace Game::Character {

void ShootingAssistant::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  if (!weaponController_) {
    if (auto* c = animator.gameObject()->GetComponent<RepeatingShooter>())
      weaponController_ = engine::InterfaceRef<RepeatingShooter>(c, dynamic_cast<engine::Object*>(c));
  }
  RepeatingShooter* controller = weaponController_.Get();
  if (!controller) {
    engine::log::Error("Can't find WeaponController");
  } else if (const float delay = controller->CurrentAttackDelay(); delay > 0) {
    // A delay of 0.25 gives a speed of 4; a zero delay is kept out of the division.
    animator.SetFloat(ShootSpeedParameter, 1 / delay);
  }
  shooted = true;
}

void ShootingAssistant::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo& state, int) {
  if (engine::Time::timeScale() <= 0) return;
  if (!shooted) {
    RepeatingShooter* controller = weaponController_.Get();
    using Input::InputManager;
    if (controller && InputManager::HasInstance() &&
        InputManager::Instance().GetInput<bool>(Input::InputType::Fire, false))
      controller->AttackWithWeapon();
    shooted = true;
  }
  if (state.normalizedTime > RepeatFromNormalizedTime) shooted = false;
}

}  // namespace Game::Character

using Game::Character::ShootingAssistant;
ENGINE_REFLECT(ShootingAssistant, engine::StateMachineBehaviour) {}
