/*
 * Builds "Default" and "Glide" with the same call to the chase table helper, then registers the
 * class for reflection.
 */
#include "camera/Config/FlyConfig.h"

#include "camera/Config/CarConfig.h"
#include "engine/reflect/Registry.h"

namespace Game::Character::Config {

void FlyConfig::BuildDefaults() {
  for (const char* name : {"Default", "Glide"}) FillChaseTable(Mode(name), false);
}

}  // namespace Game::Character::Config

using Game::Character::Config::FlyConfig;

ENGINE_REFLECT_AS(FlyConfig, engine::Behaviour, "FlyConfig") {}
