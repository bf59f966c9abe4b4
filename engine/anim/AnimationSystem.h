#pragma once
// Evaluates every enabled animator and legacy clip player of the world: those in
// the Normal and UnscaledTime modes in Phase::Animate, those in AnimatePhysics in
// each fixed step, before the physics step moves their bodies (the service runs
// ahead of physics in that phase). Tests without a runtime call these directly.
namespace engine {
class Animator;
class Animation;
}  // namespace engine

namespace engine::anim {

class AnimationSystem {
 public:
  // Phase::Animate: scaled frame time (unscaled for UnscaledTime animators).
  static void AnimateFrame();
  // Phase::FixedStep: the fixed step for AnimatePhysics animators.
  static void AnimateFixedStep();
  static int liveAnimatorCount();
  // An animator culled by transforms evaluates every this many frames off screen.
  static constexpr int OffscreenInterval = 4;

 private:
  friend class engine::Animator;
  friend class engine::Animation;
  static void Add(Animator* a);
  static void Remove(Animator* a);
  static void Add(Animation* a);
  static void Remove(Animation* a);
  // The time to evaluate an animator by now, or a negative value to skip it.
  static float Schedule(Animator* a, float deltaTime);
  static bool Seen(Animator* a);
};

}  // namespace engine::anim
