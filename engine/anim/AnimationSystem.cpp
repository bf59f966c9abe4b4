#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace engine::anim {
namespace {

// Live players in the order they were enabled; removal during a pass leaves a
// hole that is closed after it.
template <class T>
struct LiveList {
  std::vector<T*> items;
  int iterating = 0;
  bool holes = false;
  void Add(T* p) {
    if (std::find(items.begin(), items.end(), p) == items.end()) items.push_back(p);
  }
  void Remove(T* p) {
    auto it = std::find(items.begin(), items.end(), p);
    if (it == items.end()) return;
    if (iterating) {
      *it = nullptr;
      holes = true;
    } else {
      items.erase(it);
    }
  }
  template <class F>
  void ForEach(F&& f) {
    ++iterating;
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i)
      if (T* p = items[i]) f(p);
    if (--iterating == 0 && holes) {
      items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
      holes = false;
    }
  }
};

LiveList<Animator>& Animators() {
  static LiveList<Animator> l;
  return l;
}
LiveList<Animation>& Players() {
  static LiveList<Animation> l;
  return l;
}

struct AnimService : Service {
  void OnPhase(Phase p) override {
    if (p == Phase::Animate)
      AnimationSystem::AnimateFrame();
    else if (p == Phase::FixedStep)
      AnimationSystem::AnimateFixedStep();
  }
};

// Renderers come and go under a character rarely: looked up twice a second.
constexpr int RendererLookupFrames = 30;

}  // namespace

bool AnimationSystem::Seen(Animator* a) {
  if (--a->cullLookupIn_ <= 0) {
    static std::vector<Renderer*> found;
    found.clear();
    a->GetComponentsInChildren<Renderer>(found);
    a->cullRenderers_.resize(found.size());
    for (size_t i = 0; i < found.size(); ++i) a->cullRenderers_[i].Reset(found[i]);
    a->cullLookupIn_ = RendererLookupFrames;
  }
  if (a->cullRenderers_.empty()) return true;
  for (const Ref<Renderer>& r : a->cullRenderers_)
    if (Renderer* p = r.Get(); p && p->isVisible()) return true;
  return false;
}

float AnimationSystem::Schedule(Animator* a, float dt) {
  if (a->cullingMode == AnimatorCullingMode::AlwaysAnimate || Seen(a)) {
    // Seen again: the time saved up while off screen is caught up at once.
    const float t = dt + a->cullPending_;
    a->cullPending_ = 0;
    a->cullSkipped_ = 0;
    return t;
  }
  if (a->cullingMode == AnimatorCullingMode::CullCompletely) return -1;
  a->cullPending_ += dt;
  if (++a->cullSkipped_ < OffscreenInterval) return -1;
  const float t = a->cullPending_;
  a->cullPending_ = 0;
  a->cullSkipped_ = 0;
  return t;
}

void AnimationSystem::Add(Animator* a) { Animators().Add(a); }
void AnimationSystem::Remove(Animator* a) { Animators().Remove(a); }
void AnimationSystem::Add(Animation* a) { Players().Add(a); }
void AnimationSystem::Remove(Animation* a) { Players().Remove(a); }
int AnimationSystem::liveAnimatorCount() { return static_cast<int>(Animators().items.size()); }

void AnimationSystem::AnimateFrame() {
  Animators().ForEach([](Animator* a) {
    if (a->updateMode == AnimatorUpdateMode::AnimatePhysics) return;
    const float dt =
        Schedule(a, a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    if (dt < 0) return;
    World::Guard(a, "animator", [&] { a->Evaluate(dt); });
  });
  Players().ForEach([](Animation* p) { World::Guard(p, "animation", [&] { p->Evaluate(Time::deltaTime()); }); });
}

void AnimationSystem::AnimateFixedStep() {
  Animators().ForEach([](Animator* a) {
    if (a->updateMode != AnimatorUpdateMode::AnimatePhysics) return;
    const float dt = Schedule(a, Time::fixedDeltaTime());
    if (dt < 0) return;
    World::Guard(a, "animator", [&] { a->Evaluate(dt); });
  });
}

}  // namespace engine::anim

// Ahead of the physics service in the fixed step, so root motion handed to a body
// in OnAnimatorMove is simulated in the same step.
ENGINE_SERVICE("anim", 50, [](engine::Runtime&) { return std::make_unique<engine::anim::AnimService>(); });
