/*
 * Tells the wall climb what is in front of the hero by casting two parallel rays, and smooths over
 * short gaps in the wall. CheckWall carries its memory from call to call, so its results depend on
 * how often it is called. A jump off the wall blinds the sensors until a delayed call enables them
 * again.
 */
#include "hero/ClimbingSensors.h"

#include "engine/object/SceneObject.h"
#include "engine/physics/Queries.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(ClimbingSensors, engine::Behaviour) {
  t.Field("RaycastLength", &ClimbingSensors::RaycastLength);
  t.Field("DrawDebug", &ClimbingSensors::DrawDebug);
  t.Field("TopPoint", &ClimbingSensors::TopPoint);
  t.Field("BottomPoint", &ClimbingSensors::BottomPoint);
  t.Field("playerTransform", &ClimbingSensors::playerTransform);
  t.Field("HookLayerMask", &ClimbingSensors::HookLayerMask);
  t.Field("maxNoWallTick", &ClimbingSensors::maxNoWallTick);
  t.Field("disableTime", &ClimbingSensors::disableTime);
  t.Method("EnableSensors", &ClimbingSensors::EnableSensors);
  t.Method("DisableSensorsForJumpOffTheWall", &ClimbingSensors::DisableSensorsForJumpOffTheWall);
}

void ClimbingSensors::Awake() {
  // A reference set in the data wins; otherwise the parent is used, and without a parent Player
  // falls back to the sensor's own transform.
  if (!playerTransform)
    if (engine::Transform* parent = transform()->parent()) playerTransform = parent->gameObject();
}

// A scheduled re-enable must not outlive the sensors.
void ClimbingSensors::OnDestroy() { engine::CancelInvoke(this, "EnableSensors"); }

engine::Transform* ClimbingSensors::Player() const {
  engine::SceneObject* p = playerTransform.Get();
  return p ? p->transform() : transform();
}

void ClimbingSensors::CheckWall(bool& hasWall, bool& shouldClimbToTop) {
  const double now = engine::Time::time();
  if (now - lastCheckTime > ForgetAfter) prevHasWall = false;
  if (disabled) {
    hasWall = shouldClimbToTop = false;
    // The sighting is forgotten as well, so no tolerance is left over when the sensors come back.
    prevHasWall = false;
    return;
  }
  const engine::Vector3 forward = Player()->forward();
  auto hits = [&](const engine::Ref<engine::SceneObject>& point) {
    const engine::SceneObject* o = point.Get();
    return o && engine::Physics::Raycast(o->transform()->position(), forward, RaycastLength, HookLayerMask,
                                         engine::QueryTriggerInteraction::Ignore);
  };
  const bool top = hits(TopPoint);
  const bool bottom = hits(BottomPoint);
  hasWall = top && bottom;
  // The lower ray alone means the top edge lies between the two points. While a miss is tolerated,
  // hasWall can be true together with this.
  shouldClimbToTop = bottom && !top;
  // A wall seen at the last check survives a few missed rays (a gap, a window ledge);
  // the allowance is shared until it runs out, it does not refill on each sighting.
  if (!hasWall && prevHasWall && timer < maxNoWallTick) {
    // With maxNoWallTick 10, ten missed checks still report a wall; the eleventh reports none and
    // resets the count.
    ++timer;
    hasWall = true;
  } else if (!hasWall) {
    timer = 0;
  }
  prevHasWall = hasWall;
  lastCheckTime = now;
}

void ClimbingSensors::DisableSensorsForJumpOffTheWall() {
  disabled = true;
  // Found by name, so the string must match the method registered above.
  engine::Invoke(this, "EnableSensors", disableTime);
}

void ClimbingSensors::EnableSensors() { disabled = false; }
