#pragma once
// Finds the wall in front of a character and sorts it by how high its top is,
// which decides whether a jump becomes a vault.
#include <cstdint>
#include <vector>

#include "engine/math/Types.h"
#include "engine/physics/Queries.h"

enum class ObstacleType : std::int32_t { None = 0, ObstacleLow = 1, ObstacleMedium = 2, ObstacleHigh = 3 };

struct Obstacle {
  ObstacleType Type = ObstacleType::None;
  engine::Vector3 WallPoint{0, 0, 0};   // the top surface above the wall
  engine::Vector3 WallNormal{0, 0, 0};  // the wall face's normal
  float Height = 0;                     // from the top probe's origin down to the top surface
  float Distance = 0;                   // to the wall face
};

class ObstacleHelper {
 public:
  static constexpr float HeightObstacleLow = 1.0f;
  static constexpr float HeightObstacleMid = 1.5f;
  static constexpr float HeightObstacleHigh = 3.0f;
  static constexpr float HeightCharacter = 2.0f;
  // A face leaning back more than this (its normal's up component) is a slope, not a wall.
  static constexpr float MaxWallUpDot = 0.2f;
  // How far past the face the top is probed, and how high the wall probe starts.
  static constexpr float TopProbeInset = 0.25f;
  static constexpr float WallProbeRaise = 0.5f;

  // The all-zero record (Type None) when there is no wall or no top within reach.
  static Obstacle FindObstacle(const engine::Vector3& pos, const engine::Vector3& dir, float maxDistance,
                               float maxHeight, std::uint32_t layerMask);
  static ObstacleType GetType(const engine::Vector3& ground, const engine::Vector3& wall);

 private:
  // Reused by every search: the searches run on the main thread only.
  static std::vector<engine::RaycastHit>& Hits();
};
