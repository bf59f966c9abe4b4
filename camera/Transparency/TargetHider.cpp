/*
 * Measures how far the rig camera is from the target's upright axis and switches the target's
 * renderers off or on accordingly. LateUpdate decides, Hide records in switchedOff_ each renderer
 * it turns off, and Show turns on just the recorded ones that still exist. Show also runs on a
 * change of target, on disable and on destroy, so a renderer is not left off by a hider that has
 * moved on.
 */
#include "camera/Transparency/TargetHider.h"

#include <algorithm>

#include "camera/CameraManager.h"
#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Game::Character::CollisionSystem {

namespace {

// Clamping t keeps the nearest point between the ends: with feet at height 0 and a body of 1.8, a
// camera at 2.3 straight above is 0.5 away. A segment of no length counts as the point a.
float DistanceToSegment(const engine::Vector3& p, const engine::Vector3& a, const engine::Vector3& b) {
  const engine::Vector3 ab = b - a;
  const float len2 = engine::math::SqrMagnitude(ab);
  const float t = len2 > 0 ? std::clamp(engine::math::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return engine::math::Distance(p, a + ab * t);
}

}  // namespace

void TargetHider::LateUpdate() {
  // Paused, the camera stands still and so does what it shows.
  if (engine::Time::deltaTime() <= 0) return;
  CameraManager* cameras = CameraManager::Instance();
  engine::Camera* cam = cameras ? cameras->RigCamera.Get() : nullptr;
  engine::Transform* t = cameras ? cameras->CameraTargetTransform() : nullptr;
  engine::SceneObject* target = t ? t->gameObject() : nullptr;
  if (target != target_.Get()) {
    Show();
    target_.Reset(target);
  }
  if (!cam || !target) {
    cameraDistance = -1;
    return;
  }
  const engine::Vector3 feet = t->position();
  cameraDistance = DistanceToSegment(cam->transform()->position(), feet, feet + engine::Vector3(0, BodyHeight, 0));
  // Between the limits the state holds: at 0.8 a hidden target stays hidden and a shown one stays
  // shown, so small camera movements cause no flicker.
  if (!hidden && cameraDistance < HideDistance)
    Hide(target);
  else if (hidden && cameraDistance > ShowDistance)
    Show();
  else if (hidden)
    Hide(target);  // a weapon drawn meanwhile hides with him
}

void TargetHider::OnDisable() { Show(); }
void TargetHider::OnDestroy() { Show(); }

void TargetHider::Hide(engine::SceneObject* target) {
  hidden = true;
  scratch_.clear();
  target->GetComponentsInChildren<engine::Renderer>(scratch_, false);
  for (engine::Renderer* r : scratch_) {
    // Skips renderers that are already off, so the repeated calls while hidden record nothing
    // twice.
    if (!r->enabled()) continue;
    r->SetEnabled(false);
    switchedOff_.emplace_back(r);
  }
}

void TargetHider::Show() {
  for (engine::Ref<engine::Renderer>& r : switchedOff_)
    if (engine::Renderer* renderer = r.Get()) renderer->SetEnabled(true);
  switchedOff_.clear();
  hidden = false;
}

}  // namespace Game::Character::CollisionSystem

using Game::Character::CollisionSystem::TargetHider;

ENGINE_REFLECT_AS(TargetHider, engine::Behaviour, "TargetHider") {
  t.Field("HideDistance", &TargetHider::HideDistance);
  t.Field("ShowDistance", &TargetHider::ShowDistance);
  t.Field("BodyHeight", &TargetHider::BodyHeight);
  t.Field("hidden", &TargetHider::hidden);
  t.Field("cameraDistance", &TargetHider::cameraDistance);
  // After the camera manager has placed the camera for the frame.
  t.ExecutionOrder(100);
}
