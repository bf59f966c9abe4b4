/*
 * Hands the state's clip to the point sound manager at its current volume, with the manager's
 * default source template.
 */
#include "core/PlaySoundOnAnimation.h"

#include "core/PointSoundManager.h"
#include "engine/anim/Animator.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(PlaySoundOnAnimation, engine::StateMachineBehaviour) { t.Field("sound", &PlaySoundOnAnimation::sound); }

void PlaySoundOnAnimation::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  using Game::GlobalComponent::PointSoundManager;
  // With no manager the state is entered without a sound.
  if (PointSoundManager* sounds = PointSoundManager::Instance())
    sounds->PlaySound(sound, animator.transform()->position(), sounds->currentVolume, nullptr);
}
