/*
 * Runs timed moves and turns from a single list. MoveTo and RotateTo record the start pose and
 * queue a tween; FixedUpdate advances each one, poses its object and calls the callbacks of those
 * that finished. Instance finds the component through the file-level reference that Awake sets and
 * OnDestroy clears, or creates one.
 */
#include "hero/Tweener.h"

#include <algorithm>

#include "camera/CameraManager.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(Tweener, engine::Behaviour) {}

namespace {
engine::Ref<Tweener> registered;

// The share of the time used, held to 0..1: 0.5 s of 2 s gives 0.25, and an overshoot still lands
// exactly on the target. A zero or negative time gives 1, so such a tween finishes on its first
// step.
float Progress(const Tweener::Tween& t) { return t.Time > 0 ? std::clamp(t.Timeout / t.Time, 0.0f, 1.0f) : 1.0f; }
}  // namespace

bool Tweener::TweenPos::Advance(float dt) {
  Timeout += dt;
  Transform->transform()->SetPosition(engine::math::Lerp(StartPos, TargetPos, Progress(*this)));
  return Timeout >= Time;
}

bool Tweener::TweenRot::Advance(float dt) {
  Timeout += dt;
  Transform->transform()->SetRotation(engine::math::Slerp(StartRot, TargetRot, Progress(*this)));
  return Timeout >= Time;
}

Tweener* Tweener::Instance() {
  if (Tweener* t = registered.Get()) return t;
  engine::Transform* parent = nullptr;
  if (auto* cameras = Game::Character::CameraManager::Instance()) parent = cameras->transform();
  engine::SceneObject* o = engine::World::Get().CreateObject("Tweener", parent);
  return o->AddComponent<Tweener>();
}

void Tweener::Awake() {
  // The first tweener to wake stays registered; a later one does not replace it.
  if (!registered) registered = this;
}

void Tweener::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}

void Tweener::FixedUpdate() {
  const float dt = engine::Time::deltaTime();
  // Callbacks may start new tweens: they join the list after this pass.
  for (size_t i = 0; i < tweens.size(); ++i) {
    Tween& t = *tweens[i];
    if (!t.Transform) continue;
    // Moving the pointer out leaves a null slot, so indices stay valid during the pass; the erase
    // below removes it.
    if (t.Advance(dt)) finishedTweens.push_back(std::move(tweens[i]));
  }
  std::erase_if(tweens, [](const std::unique_ptr<Tween>& t) { return !t || !t->Transform; });
  // Runs after the list is compacted, so a callback can queue a tween without disturbing the loop
  // over tweens.
  for (auto& done : finishedTweens)
    if (done->callback) done->callback();
  finishedTweens.clear();
}

// Earlier tweens of the same object are not cancelled: two moves both write the position each
// step, and the one queued later wins.
void Tweener::MoveTo(engine::Transform* trans, const engine::Vector3& targetPos, float time, OnFinish onFinish) {
  if (!trans) return;
  auto t = std::make_unique<TweenPos>();
  t->Transform = trans->gameObject();
  t->Time = time;
  t->callback = std::move(onFinish);
  t->StartPos = trans->position();
  t->TargetPos = targetPos;
  tweens.push_back(std::move(t));
}

void Tweener::RotateTo(engine::Transform* trans, const engine::Quaternion& rot, float time, OnFinish onFinish) {
  if (!trans) return;
  auto t = std::make_unique<TweenRot>();
  t->Transform = trans->gameObject();
  t->Time = time;
  t->callback = std::move(onFinish);
  t->StartRot = trans->rotation();
  t->TargetRot = rot;
  tweens.push_back(std::move(t));
}

bool Tweener::IsTweening(const engine::SceneObject* o) const {
  for (const auto& t : tweens)
    if (t && t->Transform.Get() == o) return true;
  return false;
}
