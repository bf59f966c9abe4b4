/*
 * Gives Config the class name behind its file lookup and the built-in values for camera collision.
 */
#pragma once
// Camera collision's parameters.
#include "camera/Config/Config.h"

namespace Game::Character::Config {

class CollisionConfig : public Config {
 public:
  const char* ClassName() const override { return "CollisionConfig"; }

 protected:
  void BuildDefaults() override;
};

}  // namespace Game::Character::Config
