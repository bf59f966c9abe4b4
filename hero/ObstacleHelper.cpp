/*
 * Probes twice to describe an obstacle: forward for the wall face, then down just behind it for
 * the top. GetType then sorts the top by its height over the character's position. Both probes
 * share one hit buffer, so a search must finish with its first results before casting again.
 */
#include "hero/ObstacleHelper.h"

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

using engine::Vector3;

namespace {
const Vector3 Up(0, 1, 0);

// The nearest hit that is not a trigger and passes the filter; null when none.
template <class Filter>
const engine::RaycastHit* Nearest(const std::vector<engine::RaycastHit>& hits, Filter keep) {
  const engine::RaycastHit* best = nullptr;
  for (const engine::RaycastHit& h : hits) {
    if (!h.collider || h.collider->isTrigger || !keep(h)) continue;
    if (!best || h.distance < best->distance) best = &h;
  }
  return best;
}
}  // namespace

std::vector<engine::RaycastHit>& ObstacleHelper::Hits() {
  static std::vector<engine::RaycastHit> hits;
  return hits;
}

Obstacle ObstacleHelper::FindObstacle(const Vector3& pos, const Vector3& dir, float maxDistance, float maxHeight,
                                      std::uint32_t layerMask) {
  std::vector<engine::RaycastHit>& hits = Hits();
  engine::Physics::RaycastAll(pos + Up * WallProbeRaise, dir, hits, maxDistance, layerMask,
                              engine::QueryTriggerInteraction::Collide);
  const engine::RaycastHit* wall =
      Nearest(hits, [](const engine::RaycastHit& h) { return engine::math::Dot(h.normal, Up) < MaxWallUpDot; });
  if (!wall) return {};
  Obstacle o;
  // Copied now because the second cast refills the buffer that wall points into.
  o.Distance = wall->distance;
  o.WallNormal = wall->normal;
  const Vector3 top = wall->point + dir * TopProbeInset + Up * maxHeight;
  engine::Physics::RaycastAll(top, -Up, hits, maxHeight, engine::AllLayers, engine::QueryTriggerInteraction::Collide);
  const engine::RaycastHit* surface = Nearest(hits, [](const engine::RaycastHit&) { return true; });
  if (!surface) return {};
  o.WallPoint = surface->point;
  // Measured downwards, so a higher top gives a smaller value: from an origin at 3.5, a top at 1.2
  // gives 2.3.
  o.Height = surface->distance;
  o.Type = GetType(pos, o.WallPoint);
  return o;
}

ObstacleType ObstacleHelper::GetType(const Vector3& ground, const Vector3& wall) {
  engine::RaycastHit above;
  // A top with less than 2 units of free space above it leaves no room to stand, whatever its
  // height.
  if (engine::Physics::Raycast(wall, Up, above, -1, engine::AllLayers, engine::QueryTriggerInteraction::Ignore) &&
      above.distance < HeightCharacter)
    return ObstacleType::None;
  const float h = wall.y - ground.y;
  // Limits belong to the next class up: exactly 1.0 is medium, and exactly 3.0 is None.
  if (h < HeightObstacleLow) return ObstacleType::ObstacleLow;
  if (h < HeightObstacleMid) return ObstacleType::ObstacleMedium;
  if (h < HeightObstacleHigh) return ObstacleType::ObstacleHigh;
  return ObstacleType::None;
}
