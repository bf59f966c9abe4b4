#include "hero/RopePointsMaker.h"

#include <algorithm>
#include <cmath>

namespace RopeNamespace {

RopePointsMaker::RopePointsMaker(float phiSpeed_, float maxR_, float maxL_, float dz_)
    : phiSpeed(phiSpeed_), maxR(maxR_), maxL(maxL_), dz(dz_) {
  const auto n = static_cast<size_t>(MaxPointCount());
  cpoints_.reserve(n);
  points_.reserve(n);
  straight_.reserve(n);
}

int RopePointsMaker::MaxPointCount() const {
  if (!(dz > 0) || !(maxL > 0)) return 2;
  return static_cast<int>(maxL / dz) + 2;
}

const std::vector<engine::Vector3>& RopePointsMaker::CreateCurve(float dist) {
  distance = dist;
  const float k = std::tan(maxR / maxL);
  const float L = std::min(dist, maxL);
  // A zero spacing or a negative length leaves only the two ends.
  const int n = dz > 0 && L > 0 ? static_cast<int>(L / dz) : 0;
  cpoints_.clear();
  curR = curPhi = curZ = 0;
  cpoints_.emplace_back(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) {
    curZ += dz;
    curR = curR >= 0 ? k * (L - curZ) : 0.0f;
    curPhi += phiSpeed;
    cpoints_.emplace_back(curR, curPhi, curZ);
  }
  // The far end is at the full distance even past the coil's length: the
  // last stretch of a long rope is straight from the start.
  cpoints_.emplace_back(0.0f, 0.0f, dist);
  points_.clear();
  for (const CPoint& p : cpoints_) points_.push_back(p.ToVector3());
  return points_;
}

const std::vector<engine::Vector3>& RopePointsMaker::straighteningPoints(float progress) {
  straight_.clear();
  for (const CPoint& p : cpoints_) straight_.push_back(p.decreaseR(progress).ToVector3());
  return straight_;
}

}  // namespace RopeNamespace
