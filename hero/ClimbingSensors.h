#pragma once
// Two rays along the hero's facing, from an upper and a lower point, that tell
// the wall climb whether a climbable wall is in front and whether only its
// lower part is left (the top edge is within reach).
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/physics/LayerMask.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class ClimbingSensors : public engine::Behaviour {
 public:
  // Checks further apart than this start afresh: an old sighting grants no tolerance.
  static constexpr float ForgetAfter = 0.5f;

  float RaycastLength = 1;
  bool DrawDebug = false;
  engine::Ref<engine::SceneObject> TopPoint;
  engine::Ref<engine::SceneObject> BottomPoint;
  engine::Ref<engine::SceneObject> playerTransform;  // the rays go along its forward
  engine::LayerMask HookLayerMask;
  int maxNoWallTick = 10;
  float disableTime = 1;

  void Awake() override;
  void OnDestroy() override;

  void CheckWall(bool& hasWall, bool& shouldClimbToTop);
  // After a jump off the wall the hero must not stick to it again at once.
  void DisableSensorsForJumpOffTheWall();
  void EnableSensors();

  bool Disabled() const { return disabled; }
  int MissesUsed() const { return timer; }

 private:
  engine::Transform* Player() const;

  bool prevHasWall = false;
  int timer = 0;
  bool disabled = false;
  double lastCheckTime = -1000;
};
