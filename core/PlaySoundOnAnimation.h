#pragma once
// An animator state's sound: entering the state plays the clip once where the
// animated object stands, through the point sounds.
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/audio/AudioClip.h"

class PlaySoundOnAnimation : public engine::StateMachineBehaviour {
 public:
  engine::AudioClipRef sound;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};
