#pragma once
// Drives its object along a list of world-space points at a steady speed, one
// physics step at a time, the way a driven body moves: scripted runs and tests
// use it to give the camera something to follow without vehicle physics.
#include <vector>

#include "engine/object/Behaviour.h"

namespace devtools {

class WaypointMover : public engine::Behaviour {
 public:
  // The path; the object is put on the first point when it starts.
  std::vector<engine::Vector3> Waypoints;
  // Units per second along the path.
  float Speed = 10;
  // After the last point head for the first again; otherwise stop on the last.
  bool Loop = false;
  // Turn the forward to the horizontal travel direction (kept while moving straight up or down).
  bool FaceTravel = true;
  // Face against the travel, as a reversing vehicle does.
  bool Backwards = false;

  void Start() override;
  void FixedUpdate() override;

  // The point being headed for; Waypoints.size() once the path is done.
  size_t NextWaypoint() const { return next_; }
  // The travel of the last physics step per second.
  const engine::Vector3& Velocity() const { return velocity_; }

 private:
  // Physics steps of the first frame run before Start: the path begins there.
  bool started_ = false;
  size_t next_ = 0;
  engine::Vector3 velocity_{0, 0, 0};
};

}  // namespace devtools
