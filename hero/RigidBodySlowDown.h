#pragma once
// Keeps a body attached to a moving parent from flying away from it: too fast
// and it takes the main body's velocity, too far and it is put back.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class Rigidbody;
}

class RigidBodySlowDown : public engine::Behaviour {
 public:
  static constexpr float MaxDistanceFactor = 1.5f;

  float MaxSpeed = 3;
  engine::Ref<engine::Rigidbody> MainRigidbody;

  void Start() override;
  void Update() override;

  float StartDistanceToParant() const { return startDistanceToParant; }

 private:
  engine::Ref<engine::Rigidbody> rigidbody;
  float startDistanceToParant = 0;
  float distanceToParrant = 0;
};
