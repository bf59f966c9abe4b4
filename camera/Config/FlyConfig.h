#pragma once
// The flying hero's camera parameters ("Default" and "Glide"). Unlike the
// chase camera there is no fixed pitch: the flight path gives it.
#include "camera/Config/Config.h"

namespace Game::Character::Config {

class FlyConfig : public Config {
 public:
  const char* ClassName() const override { return "FlyConfig"; }

 protected:
  void BuildDefaults() override;
};

}  // namespace Game::Character::Config
