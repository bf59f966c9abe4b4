#pragma once
// The dead camera's parameters, and the empty mode's (orthographic only).
#include "camera/Config/Config.h"

namespace Game::Character::Config {

class DeadConfig : public Config {
 public:
  const char* ClassName() const override { return "DeadConfig"; }

 protected:
  void BuildDefaults() override;
};

class EmptyConfig : public Config {
 public:
  const char* ClassName() const override { return "EmptyConfig"; }

 protected:
  void BuildDefaults() override;
};

}  // namespace Game::Character::Config
