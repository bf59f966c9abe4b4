/*
 * Estimates, when an animator state is entered, how long the flight to the wall will still last,
 * and writes an integer parameter that picks a random idle variant or none. Whichever enter
 * callback runs first fetches the controller from the animator; it is then kept, so later entries
 * skip the lookup.
 */
#include "hero/RandomAnimations.h"

#include <limits>

#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/math/Vectors.h"
#include "engine/reflect/Registry.h"
#include "hero/AnimationController.h"

ENGINE_REFLECT(RandomAnimations, engine::StateMachineBehaviour) { t.Field("count", &RandomAnimations::count); }

float RandomAnimations::TimeToWall(float distance, float speed) {
  return speed > 0 ? distance / speed : std::numeric_limits<float>::infinity();
}

void RandomAnimations::TakeController(engine::Animator& animator) {
  if (!animationController) animationController.Reset(animator.GetComponent<AnimationController>());
}

void RandomAnimations::OnStateMachineEnter(engine::Animator& animator, int) { TakeController(animator); }

void RandomAnimations::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int) {
  TakeController(animator);
  const AnimationController* controller = animationController.Get();
  if (!controller) return;
  const float time = TimeToWall(controller->TargetDistance(), engine::math::Magnitude(controller->Velocity()));
  engine::log::Write(engine::log::Level::Debug, fmt::format("Time to wall - {}", time));
  engine::log::Write(engine::log::Level::Debug, fmt::format("Animation Time - {}", state.length));
  // With a 1 s state, a 3 s flight still gives -1, while 3.1 s draws a variant.
  const int index = count > 0 && time > LengthsNeeded * state.length ? engine::Random::Global().Range(0, count) : -1;
  animator.SetInteger(IdleIndexParameter, index);
}
