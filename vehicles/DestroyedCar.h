#pragma once
// The burnt-out wreck: it throws its wheels off and puts itself back together
// before it goes back to the pool.
#include <vector>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/routine/Routine.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

class DestroyedCar : public engine::Behaviour {
 public:
  struct StartedTranform {
    engine::Ref<engine::SceneObject> Object;
    engine::Vector3 LocalPosition{0, 0, 0};
    engine::Quaternion LocalRotation{1, 0, 0, 0};
  };

  std::vector<engine::Ref<engine::Rigidbody>> LeftWheels;
  std::vector<engine::Ref<engine::Rigidbody>> RightWheels;
  float WheelPushStrength = 10;

  void Init();
  void DeInitWithDelay(float delay);
  // Wheels back under the wreck at their first poses.
  void Reassemble();
  const std::vector<StartedTranform>& StartedTransforms() const { return startedTranforms; }

 private:
  engine::Routine DelayedReturn(float delay);
  std::vector<StartedTranform> startedTranforms;
  bool recorded = false;
};
