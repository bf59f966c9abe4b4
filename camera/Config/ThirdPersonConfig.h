#pragma once
// The on-foot camera's parameters (the large variant shares the table).
#include "camera/Config/Config.h"

namespace Game::Character::Config {

class ThirdPersonConfig : public Config {
 public:
  const char* ClassName() const override { return "ThirdPersonConfig"; }

 protected:
  void BuildDefaults() override;
};

class ThirdPersonConfigBIG : public ThirdPersonConfig {
 public:
  const char* ClassName() const override { return "ThirdPersonConfigBIG"; }
};

}  // namespace Game::Character::Config
