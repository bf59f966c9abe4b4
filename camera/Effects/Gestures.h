#pragma once
// The head gestures: a nod and a shake of the head. The camera holds the place it
// had when the gesture began and is let go again during the fade-out.
#include "camera/Effects/CameraEffect.h"
#include "engine/math/Types.h"

namespace Game::Character::CameraEffects {

class HeadGesture : public CameraEffect {
 public:
  float Angle = 1;
  float Speed = 10;
  float diff = 0;
  float size = 0;
  engine::Vector3 origPos{0, 0, 0};
  engine::Vector3 currPos{0, 0, 0};

  void OnPlay() override;
  void OnUpdate() override;
  void OnCameraReposed() override { diff = 0; }

 protected:
  // Turns the camera by the change of swing since last frame.
  virtual void Swing(float delta) = 0;
};

class Yes : public HeadGesture {
 protected:
  void Swing(float delta) override;
};

class No : public HeadGesture {
 protected:
  void Swing(float delta) override;
};

}  // namespace Game::Character::CameraEffects
