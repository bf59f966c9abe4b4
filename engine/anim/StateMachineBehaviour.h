#pragma once
// Behaviours attached to animator states in controller data, by registered type
// name: each animator gets its own instances, with their fields read from the
// controller. They are components of no scene object; the animator passed in is
// their way to the object.
//
//   class PlaySoundOnAnimation : public engine::StateMachineBehaviour {
//     void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
//   };
//   ENGINE_REFLECT(PlaySoundOnAnimation, engine::StateMachineBehaviour) { t.Field("volume",
//   &PlaySoundOnAnimation::volume); }
//
// In one evaluation the calls come in this order: the state machine's enter (the
// first evaluation after binding), a new state's enter when its transition starts,
// update for the current state and then the next one, and the old state's exit when
// its transition ends. An instant transition enters the new state before the old
// one exits.
#include "engine/object/Component.h"

namespace engine {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour : public Component {
 public:
  StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
  virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
  virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
  // On behaviours of a layer's state machine, when the animator enters it.
  virtual void OnStateMachineEnter(Animator&, int /*stateMachinePathHash*/) {}
};

}  // namespace engine
