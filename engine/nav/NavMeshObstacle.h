#pragma once
// A box that cuts a hole in the navigation mesh while it is enabled. A carving
// obstacle that moves cuts again where it is once it moved far enough (or, with
// carveOnlyStationary, once it has stood still for a while).
#include <array>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"

namespace engine {

class NavMeshObstacle : public Behaviour {
 public:
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};
  bool carving = true;
  bool carveOnlyStationary = true;
  float carvingMoveThreshold = 0.1f;
  float carvingTimeToStationary = 0.5f;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The simulation's side, driven by the navigation service each frame.
  bool placed = false;
  std::array<unsigned int, 8> obstacleRefs{};  // per agent type's mesh; 0 where not carved
  Vector3 placedAt{0, 0, 0};
  Vector3 lastSeenAt{0, 0, 0};
  float stillFor = 0;
};

}  // namespace engine
