#pragma once
// The vertical spring jolts: a stomp that bounces the camera up, and the landing
// dip that pushes it down, deeper for harder impacts.
#include "camera/Effects/CameraEffect.h"
#include "camera/Effects/Spring.h"

namespace Game::Character::CameraEffects {

class Stomp : public CameraEffect {
 public:
  float Mass = 0;
  float Distance = 0;
  float Strength = 0;
  float Damping = 0;
  Spring spring;

  void Init() override;
  void OnPlay() override;
  void OnUpdate() override;
};

class Fall : public CameraEffect {
 public:
  // The deepest dip, reached from this impact speed on.
  static constexpr float FullImpactVelocity = 10;
  static constexpr float MaxDip = 2;

  float Mass = 0;
  float Distance = 0;
  float Strength = 0;
  float Damping = 0;
  float Force = 0;
  int ForceFrames = 0;
  float ImpactVelocity = 0;
  Spring spring;
  float frameCounter = 0;
  float DistanceMax = 0;

  void Init() override;
  void OnPlay() override;
  void OnUpdate() override;
};

}  // namespace Game::Character::CameraEffects
