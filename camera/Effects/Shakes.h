#pragma once
// The rotation shakes: a smooth random wobble of the camera's angles (sprinting,
// earthquakes), and the explosion jolt that adds a spring push toward the blast.
#include "camera/Effects/CameraEffect.h"
#include "camera/Effects/Spring.h"
#include "engine/math/Types.h"

namespace Game::Character::CameraEffects {

// Each frame replaces last frame's wobble by this frame's, so shakes never add up.
class RotationShake : public CameraEffect {
 public:
  float Size = 1;
  float Speed = 10;
  engine::Vector3 diff{0, 0, 0};
  float size = 0;

  void OnPlay() override;
  void OnUpdate() override;
  void OnCameraReposed() override { diff = engine::Vector3(0, 0, 0); }

 protected:
  void Wobble();
};

class SprintShake : public RotationShake {};
class Earthquake : public RotationShake {};

class ExplosionCFX : public CameraEffect {
 public:
  float Mass = 0;
  float Distance = 0;
  float Strength = 0;
  float Damping = 0;
  // The blast point the camera is pushed toward.
  engine::Vector3 position{0, 0, 0};
  float Size = 1;
  float Speed = 10;
  float size = 0;
  Spring posSpring;
  engine::Vector3 direction{0, 0, 0};
  engine::Vector3 diff{0, 0, 0};

  void Init() override;
  void OnPlay() override;
  void OnUpdate() override;
  void OnCameraReposed() override { diff = engine::Vector3(0, 0, 0); }
};

}  // namespace Game::Character::CameraEffects
