#pragma once
// Placed on the shooting states of an animator: while the fire control is held,
// each state update from 9 % of the shooting cycle on asks the weapon controller
// to attack again; the weapon's own attack delay limits the actual rate. The
// cycle is played at one cycle per attack delay.
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/object/Object.h"

class RepeatingShooter;

namespace Game::Character {

class ShootingAssistant : public engine::StateMachineBehaviour {
 public:
  static constexpr float RepeatFromNormalizedTime = 0.09f;
  static constexpr const char* ShootSpeedParameter = "ShootSpeed";

  bool shooted = false;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

  RepeatingShooter* WeaponController() const { return weaponController_.Get(); }

 private:
  engine::InterfaceRef<RepeatingShooter> weaponController_;
};

}  // namespace Game::Character
