#pragma once
// The recoil of a shot: the camera tilts up by KickAngle within KickTime and
// eases back down over the rest of Length.
#include "camera/Effects/CameraEffect.h"

namespace Game::Character::CameraEffects {

class FireKick : public CameraEffect {
 public:
  float KickTime = 0;
  float KickAngle = 0;
  float diff = 0;
  float kickTimeout = 0;

  void OnPlay() override;
  void OnUpdate() override;
  void OnCameraReposed() override { diff = 0; }
  // The upward tilt at a time since the shot.
  float KickAt(float time) const;
};

}  // namespace Game::Character::CameraEffects
