/*
 * Draws a rope from a hand to a target and plays it through a state machine. A shot sets the
 * target, builds a curve and starts the clock; Update then reveals the curve, straightens it and
 * holds a two-point line until Decrease hides it again. A miss goes into that last phase by
 * itself. The line's points are local to this object, which follows the hand and faces the target
 * while the rope is active.
 */
#include "hero/Rope.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/time/Time.h"

namespace RopeNamespace {

using engine::Vector3;
namespace math = engine::math;

ENGINE_ENUM(State, {"disabled", State::disabled}, {"increasing", State::increasing},
            {"straightening", State::straightening}, {"decreasing", State::decreasing},
            {"dragDecreasing", State::dragDecreasing}, {"fail", State::fail});

ENGINE_REFLECT_AS(Rope, engine::Behaviour, "Rope") {
  t.Field("HookPlaceholder", &Rope::HookPlaceholder);
  t.Field("increasingTime", &Rope::increasingTime);
  t.Field("straighteningTime", &Rope::straighteningTime);
  t.Field("dragDecreasingTime", &Rope::dragDecreasingTime);
  t.Field("StartDelay", &Rope::StartDelay);
  t.Method("Disable", &Rope::Disable);
  t.Method("Decrease", &Rope::Decrease);
}

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Now() { return static_cast<float>(engine::Time::time()); }
}  // namespace

// An existing maker means the set-up is done, so enabling the object again leaves the state and
// the material copy alone.
void Rope::OnEnable() {
  if (maker) return;
  SetUp();
}

void Rope::SetUp() {
  state = State::disabled;
  lr = GetComponent<engine::LineRenderer>();
  maker = std::make_unique<RopePointsMaker>(CoilPhiSpeed, CoilMaxR, CoilMaxL, CoilDz);
  if (engine::LineRenderer* line = lr.Get()) {
    // A private copy: the reveal of this rope must not show on every other line of the material.
    mat = line->sharedMaterial() ? line->material() : nullptr;
    line->positions.reserve(static_cast<size_t>(maker->MaxPointCount()));
    line->SetEnabled(false);
  } else {
    engine::log::Error("Rope on '{}' has no LineRenderer: nothing will be drawn", gameObject()->name);
  }
}

// The moving target wins over the fixed point, which serves when that reference is empty. The
// offset is added in world axes and does not turn with the target.
Vector3 Rope::TargetPoint() const {
  if (const engine::SceneObject* m = movingTarget.Get()) return m->transform()->position() + offset;
  return staticTarget;
}

bool Rope::RopeEnabled() const {
  const engine::LineRenderer* line = lr.Get();
  return line && line->enabled();
}

void Rope::SetRopeExpandProgress(float n) {
  if (mat) mat->SetFloat("_Progress", n);
}

void Rope::FollowHand() {
  engine::Transform* self = transform();
  if (const engine::SceneObject* hand = HookPlaceholder.Get()) self->SetPosition(hand->transform()->position());
  const Vector3 to = TargetPoint() - self->position();
  // Within 0.0001 units of the target there is no usable direction, so the last rotation stays.
  if (math::SqrMagnitude(to) > 1e-8f) self->LookAt(TargetPoint());
}

void Rope::BeginShot(float incTime, float strTime) {
  // Covers a shot fired before OnEnable has run. FollowHand must come next, because the curve's
  // length is measured from the position it sets.
  if (!maker) SetUp();
  FollowHand();
  increasingTime = incTime;
  straighteningTime = strTime;
  const float distance = math::Distance(transform()->position(), TargetPoint());
  if (engine::LineRenderer* line = lr.Get()) {
    // Assignment keeps the line's storage, which the first shot sized for the longest coil.
    line->positions = maker->CreateCurve(distance);
    line->useWorldSpace = false;
    line->SetEnabled(true);
  } else {
    maker->CreateCurve(distance);
  }
  startTime = engine::Time::time();
  t = 0;
  SetRopeExpandProgress(0);
  state = State::increasing;
}

void Rope::ShootTarget(const Vector3& target, float incTime, float strTime, bool) {
  // Must be cleared, as TargetPoint would otherwise prefer it to the new fixed point.
  movingTarget.Reset();
  const Vector3 hand = HookPlaceholder ? HookPlaceholder->transform()->position() : transform()->position();
  if (math::Distance(hand, target) <= MinTargetDistance) return;
  failShoot = false;
  staticTarget = target;
  BeginShot(incTime, strTime);
}

void Rope::ShootMovingTarget(engine::Transform* target, const Vector3& off, float incTime, float strTime, bool) {
  movingTarget = target ? target->gameObject() : nullptr;
  offset = off;
  // Without a target the offset itself is taken as the world point to hit.
  if (!target) staticTarget = off;
  failShoot = false;
  BeginShot(incTime, strTime);
}

void Rope::ShootFail(const Vector3& direction, float maxDistance, float incTime, float strTime, bool) {
  failShoot = true;
  // Fixed to the rope's own object, the miss always reaches maxDistance ahead of the hand.
  movingTarget = gameObject();
  // Normalizing makes the reach independent of the direction's length: (0, 0, 5) with a
  // maxDistance of 20 gives (0, 0, 20).
  offset = math::Normalize(direction) * maxDistance;
  BeginShot(incTime, strTime);
}

void Rope::Disable() {
  state = State::disabled;
  if (engine::LineRenderer* line = lr.Get()) line->SetEnabled(false);
}

void Rope::Decrease() {
  state = State::dragDecreasing;
  // The hiding phase counts its time from startTime, so the clock has to restart here.
  startTime = engine::Time::time();
}

void Rope::Update() {
  if (state == State::disabled) return;
  // Comes before the states are handled, so that the end point below is converted with this
  // frame's position and rotation.
  FollowHand();
  engine::LineRenderer* line = lr.Get();
  const float now = Now();
  const float since = now - static_cast<float>(startTime);
  switch (state) {
    case State::increasing:
      // A duration of zero counts as finished at once, which also avoids dividing by it.
      t = increasingTime > 0 ? Clamp01(since / increasingTime) : 1.0f;
      SetRopeExpandProgress(t);
      if (t >= 1) state = State::straightening;
      break;
    case State::straightening:
      // The clock still runs from the shot, so the reveal's time is taken off. With 0.2 s and 0.4
      // s, t is 0.5 at 0.4 s after the shot.
      t = straighteningTime > 0 ? Clamp01((since - increasingTime) / straighteningTime) : 1.0f;
      if (line) line->positions = maker->straighteningPoints(t);
      if (t >= 1) {
        if (line) {
          // From here two points are enough: the local origin, which sits at the hand, and the
          // target.
          line->SetPositionCount(2);
          line->SetPosition(0, Vector3(0));
          line->SetPosition(1, transform()->InverseTransformPoint(TargetPoint()));
        }
        if (failShoot) {
          // A miss shrinks back on its own, from full length, over dragDecreasingTime.
          Decrease();
        } else {
          state = State::decreasing;
        }
      }
      break;
    case State::decreasing:
      // The end point is converted anew each frame, since both hand and target may move; the start
      // stays at the origin.
      if (line && line->positionCount() >= 2) line->SetPosition(1, transform()->InverseTransformPoint(TargetPoint()));
      break;
    case State::dragDecreasing:
      t = dragDecreasingTime > 0 ? Clamp01(since / dragDecreasingTime) : 1.0f;
      // Runs the reveal backwards from 1 to 0 before the line is switched off.
      SetRopeExpandProgress(1 - t);
      if (t >= 1) Disable();
      break;
    case State::disabled:
    case State::fail:
      break;
  }
}

}  // namespace RopeNamespace
