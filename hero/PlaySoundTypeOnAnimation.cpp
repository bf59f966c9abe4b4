/*
 * Looks up the point sound manager on each state entry and plays the configured kind at the
 * animator's current position; with no manager the entry is silent.
 */
#include "hero/PlaySoundTypeOnAnimation.h"

#include "core/PointSoundManager.h"
#include "engine/anim/Animator.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(PlaySoundTypeOnAnimation, engine::StateMachineBehaviour) {
  t.Field("soundType", &PlaySoundTypeOnAnimation::soundType);
}

void PlaySoundTypeOnAnimation::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  if (auto* sounds = Game::GlobalComponent::PointSoundManager::Instance())
    sounds->PlaySoundAtPoint(animator.transform()->position(), soundType);
}
