#pragma once
// An animator state's sound by kind: entering the state plays a sound of that
// kind from the point sounds where the animated object stands.
#include "core/TypeOfSound.h"
#include "engine/anim/StateMachineBehaviour.h"

class PlaySoundTypeOnAnimation : public engine::StateMachineBehaviour {
 public:
  Game::GlobalComponent::TypeOfSound soundType = Game::GlobalComponent::TypeOfSound::None;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};
