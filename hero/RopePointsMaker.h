#pragma once
// The rope's coil: a helix along the rope's local z whose radius falls
// linearly to nothing at its length (at most maxL), then one point at the full
// distance. Computed once per shot; the straightening pulls the same points
// onto the axis. Both results live in buffers kept from shot to shot, so a
// shot allocates nothing once the first one has sized them.
#include <vector>

#include "engine/math/Types.h"
#include "hero/CPoint.h"

namespace RopeNamespace {

class RopePointsMaker {
 public:
  float phiSpeed;  // angle step per point, radians
  float maxR;      // coil radius scale
  float maxL;      // longest coil
  float dz;        // spacing along the rope
  float distance = 0;

  RopePointsMaker(float phiSpeed, float maxR, float maxL, float dz);

  // The coil for a rope of this length, in the rope's local space.
  const std::vector<engine::Vector3>& CreateCurve(float distance);
  // The last coil with every radius scaled by (1 - progress); the coil itself is kept.
  const std::vector<engine::Vector3>& straighteningPoints(float progress);

  const std::vector<CPoint>& cpoints() const { return cpoints_; }
  const std::vector<engine::Vector3>& points() const { return points_; }
  // Points of the longest coil: the hand, one per dz of maxL, the far end.
  int MaxPointCount() const;

 private:
  float curR = 0, curPhi = 0, curZ = 0;
  std::vector<CPoint> cpoints_;
  std::vector<engine::Vector3> points_;
  std::vector<engine::Vector3> straight_;
};

}  // namespace RopeNamespace
