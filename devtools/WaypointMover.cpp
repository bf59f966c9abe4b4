/*
 * Moves the object by spending a distance budget in each physics step, so corners and close points
 * do not slow it down. Start places it on the first point and aims at the second. FixedUpdate does
 * nothing until Start has run, then works out position, velocity and facing from the same walk
 * along the path.
 */
#include "devtools/WaypointMover.h"

#include <cmath>

#include "engine/math/Vectors.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace devtools {

using engine::Vector3;

void WaypointMover::Start() {
  started_ = true;
  next_ = 0;
  velocity_ = Vector3(0, 0, 0);
  if (Waypoints.empty()) return;
  transform()->SetPosition(Waypoints[0]);
  // A single point leaves the index at size(), which counts as a finished path, so even Loop does
  // not move the object.
  next_ = Waypoints.size() > 1 ? 1 : Waypoints.size();
}

void WaypointMover::FixedUpdate() {
  const float dt = engine::Time::deltaTime();
  velocity_ = Vector3(0, 0, 0);
  // Velocity is already zero here, so a paused or finished mover reports no travel. Writing !(x >
  // 0) also rejects NaN.
  if (!started_ || !(dt > 0) || !(Speed > 0) || !std::isfinite(Speed) || next_ >= Waypoints.size()) return;
  const Vector3 start = transform()->position();
  Vector3 pos = start;
  // At Speed 10 and dt 0.02 the budget is 0.2; with the next point 0.05 away, 0.15 carries on into
  // the following segment.
  float left = Speed * dt;
  Vector3 heading(0, 0, 0);
  // A step may pass several close points; a path of coincident points must not spin here.
  for (size_t guard = 0; left > 0 && next_ < Waypoints.size() && guard <= Waypoints.size(); ++guard) {
    const Vector3 to = Waypoints[next_] - pos;
    const float d = engine::math::Magnitude(to);
    // A point at distance zero keeps the earlier heading and avoids a division by zero.
    if (d > 0) heading = to / d;
    if (d > left) {
      pos += heading * left;
      left = 0;
      break;
    }
    pos = Waypoints[next_];
    left -= d;
    ++next_;
    if (next_ >= Waypoints.size() && Loop) next_ = 0;
  }
  transform()->SetPosition(pos);
  velocity_ = (pos - start) / dt;
  const Vector3 flat(heading.x, 0, heading.z);
  if (FaceTravel && engine::math::SqrMagnitude(flat) > 1e-8f) transform()->SetForward(Backwards ? -flat : flat);
}

}  // namespace devtools

using devtools::WaypointMover;

ENGINE_REFLECT(WaypointMover, engine::Behaviour) {
  t.Field("Waypoints", &WaypointMover::Waypoints)
      .Field("Speed", &WaypointMover::Speed)
      .Field("Loop", &WaypointMover::Loop)
      .Field("FaceTravel", &WaypointMover::FaceTravel)
      .Field("Backwards", &WaypointMover::Backwards);
}
