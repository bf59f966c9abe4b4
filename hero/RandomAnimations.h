#pragma once
// On the rope-flight state of the hero's animator: when the flight to the wall
// will last well beyond the state's own clip, one of `count` idle variants is
// picked ("IdleIndex"); otherwise none (-1) and the hang plays on.
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/object/Object.h"

class AnimationController;

class RandomAnimations : public engine::StateMachineBehaviour {
 public:
  static constexpr const char* IdleIndexParameter = "IdleIndex";
  // A variant needs the flight to outlast the state this many times over.
  static constexpr float LengthsNeeded = 3;

  int count = 2;
  engine::Ref<AnimationController> animationController;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateMachineEnter(engine::Animator& animator, int stateMachinePathHash) override;

  // Seconds to the wall at this speed; infinite at rest.
  static float TimeToWall(float distance, float speed);

 private:
  void TakeController(engine::Animator& animator);
};
