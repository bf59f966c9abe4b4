#pragma once
// The chase camera's parameters for every drivable kind: one configuration
// mode per kind that needs its own framing ("Bike", "Tank", "Helicopter"), the
// rest drive on "Default".
#include "camera/Config/Config.h"

namespace Game::Character::Config {

// The built-in keys of the chase cameras in their order; the fly camera's table
// has no fixed pitch ("DefaultYRotation").
void FillChaseTable(ParamSet& m, bool withDefaultPitch);

class CarConfig : public Config {
 public:
  const char* ClassName() const override { return "CarConfig"; }

 protected:
  void BuildDefaults() override;
};

}  // namespace Game::Character::Config
