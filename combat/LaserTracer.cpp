/*
 * Shows a beam for each shot of the weapon on the same object. Awake subscribes to the weapon's
 * after-shot event, and each shot goes through ShootLaser to LineFromMuzzle, which writes the
 * points into a line taken from the pool. The line is reused from shot to shot: Update only
 * empties it when its time is up, and OnDisable gives it back. The two-beam variant takes the same
 * path with a second line, and both lines share one time stamp.
 */
#include "combat/LaserTracer.h"

#include <cmath>
#include <exception>

#include "combat/AimedWeapon.h"
#include "core/PoolManager.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/render/LineRenderer.h"
#include "engine/time/Time.h"

using engine::Vector3;

void LaserTracer::Awake() {
  if (auto* weapon = gameObject()->GetComponent<AimedWeapon>()) {
    currentRangedWeapon_ = engine::InterfaceRef<AimedWeapon>(weapon, dynamic_cast<engine::Object*>(weapon));
    // The handler captures this, so its id is kept for OnDestroy to remove it.
    afterAttackHandler_ = weapon->AfterShotEvent().Add([this] {
      // The subscription outlives a disable, so the state is tested at each shot. The call is
      // virtual: a FireEyesTracer draws both beams here.
      if (isActiveAndEnabled()) ShootLaser();
    });
  } else {
    engine::log::Warning("LaserTracer on '{}' finds no ranged weapon on its object; it draws no beam",
                         gameObject()->name);
  }
}

void LaserTracer::OnDestroy() {
  if (AimedWeapon* weapon = currentRangedWeapon_.Get(); weapon && afterAttackHandler_ >= 0)
    weapon->AfterShotEvent().Remove(afterAttackHandler_);
  afterAttackHandler_ = -1;
}

AimedWeapon* LaserTracer::CurrentRangedWeapon() const { return currentRangedWeapon_.Get(); }

// Empties the line and, with giveBack, also returns it to the pool and forgets it. Without
// giveBack the tracer keeps the line for its next beam.
void LaserTracer::Clear(engine::Ref<engine::LineRenderer>& line, bool giveBack) {
  engine::LineRenderer* l = line.Get();
  if (!l) return;
  l->SetPositionCount(0);
  if (!giveBack) return;
  try {
    PoolManager::Instance()->ReturnToPool(static_cast<engine::Component*>(l));
  } catch (const std::exception&) {
    // The scene is going away and its pool went first: the line goes with the scene.
  }
  // Reached after a failed return too, so the tracer never holds on to a line it gave up; the next
  // shot takes a new one.
  line.Reset();
}

void LaserTracer::OnDisable() { Clear(currentLaser, true); }

void LaserTracer::Update() {
  // With LifeTime 0.5, a beam shot at 10.0 s is emptied in the first frame after 10.5 s.
  if (currentLaser && engine::Time::time() - lastLaserTime > LifeTime) currentLaser->SetPositionCount(0);
}

void LaserTracer::ShootLaser() {
  if (!isActiveAndEnabled()) return;
  AimedWeapon* weapon = CurrentRangedWeapon();
  if (!weapon) return;
  LineFromMuzzle(weapon->MuzzleTransform(), currentLaser);
  // Each shot restarts the life time, so quick fire keeps the beam visible.
  lastLaserTime = static_cast<float>(engine::Time::time());
}

// Reads the direction and end point of the weapon's last shot, so the shot must be recorded before
// this runs. Without a muzzle or a weapon the line stays as it was.
void LaserTracer::LineFromMuzzle(engine::Transform* muzzle, engine::Ref<engine::LineRenderer>& line) {
  AimedWeapon* weapon = CurrentRangedWeapon();
  if (!muzzle || !weapon) return;
  if (!line) {
    PoolManager* pool = PoolManager::Instance();
    if (!LaserPrefab || !pool) {
      engine::log::Error("LaserTracer on '{}': {}", gameObject()->name,
                         LaserPrefab ? "no PoolManager in the scene to take beams from" : "LaserPrefab is not set");
      return;
    }
    line.Reset(pool->GetFromPool(LaserPrefab.Get()));
    if (!line) return;
  }
  const Vector3 from = muzzle->position();
  const Vector3 direction = engine::math::Normalize(weapon->LastShotDirection());
  const Vector3 end = weapon->LastShotPosition();
  // An end point of exactly (0, 0, 0) counts as none recorded.
  const bool noEnd = end.x == 0 && end.y == 0 && end.z == 0;
  const float length = noEnd ? NoHitLength : engine::math::Distance(from, end);
  const Vector3 right = muzzle->right(), up = muzzle->up();

  points_.clear();
  points_.push_back(from);
  // A length of zero or less would give segments without end; such a beam is drawn straight.
  if (SegmentLength > 0) {
    engine::Random& random = engine::Random::Global();
    // Inner points only. A length of 12 with segments of 5 gives 2.4, so points at 5 and 10, then
    // the end at 12. A length of 10 gives only the point at 5, so the end is not doubled.
    for (int i = 1; static_cast<float>(i) < length / SegmentLength; ++i) {
      const Vector3 onLine = from + direction * (static_cast<float>(i) * SegmentLength);
      points_.push_back(onLine + right * random.Range(-LaserScatter, LaserScatter) +
                        up * random.Range(-LaserScatter, LaserScatter));
    }
  }
  // The two ends are not scattered.
  points_.push_back(from + direction * length);

  engine::LineRenderer* l = line.Get();
  l->SetPositionCount(static_cast<int>(points_.size()));
  for (size_t i = 0; i < points_.size(); ++i) l->SetPosition(static_cast<int>(i), points_[i]);
}

void FireEyesTracer::OnDisable() {
  if (!secondLaser) return;
  LaserTracer::OnDisable();
  Clear(secondLaser, true);
}

void FireEyesTracer::Update() {
  if (!secondLaser) return;
  LaserTracer::Update();
  // The base call has emptied the first beam by the same time stamp, so both go out together.
  if (engine::Time::time() - lastLaserTime > LifeTime) secondLaser->SetPositionCount(0);
}

// Does not call the base: both beams are drawn first and then stamped once. Each has its own
// length, measured from its own muzzle, and its own scatter.
void FireEyesTracer::ShootLaser() {
  if (!isActiveAndEnabled()) return;
  AimedWeapon* weapon = CurrentRangedWeapon();
  if (!weapon) return;
  LineFromMuzzle(weapon->MuzzleTransform(), currentLaser);
  LineFromMuzzle(weapon->SecondMuzzleTransform(), secondLaser);
  lastLaserTime = static_cast<float>(engine::Time::time());
}

namespace {
// A beam is cut into segments of this length; zero or less would never end, so data may not say so.
template <class T>
void SegmentLengthField(engine::reflect::FieldList<T>& t) {
  t.fields().push_back(engine::reflect::FieldInfo{
      "SegmentLength",
      [](void* self, const engine::Json& j, engine::reflect::ReadContext& c) {
        float v = 0;
        engine::reflect::Codec<float>::Read(j, v, c);
        // Written as a negation so that NaN is refused as well. A read that leaves v at 0 fails
        // too.
        if (!(v > 0)) c.Fail("SegmentLength must be above 0 (a laser beam is cut into segments of this length)");
        static_cast<T*>(self)->SegmentLength = v;
      },
      [](const void* self, const engine::reflect::WriteContext& w) -> engine::Json {
        return engine::reflect::Codec<float>::Write(static_cast<const T*>(self)->SegmentLength, w);
      }});
}
}  // namespace

ENGINE_REFLECT(LaserTracer, engine::Behaviour) {
  t.Field("LaserPrefab", &LaserTracer::LaserPrefab);
  // Goes through the helper because a plain t.Field would skip the range check.
  SegmentLengthField(t);
  t.Field("LaserScatter", &LaserTracer::LaserScatter);
  t.Field("LifeTime", &LaserTracer::LifeTime);
  t.Method("ShootLaser", &LaserTracer::ShootLaser);
}
ENGINE_REFLECT(FireEyesTracer, LaserTracer) {}
