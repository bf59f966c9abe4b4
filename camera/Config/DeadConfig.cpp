/*
 * Supplies the built-in tables of two configurations, each with a single "Default" mode, and
 * registers both classes for reflection.
 */
#include "camera/Config/DeadConfig.h"

#include "engine/reflect/Registry.h"

namespace Game::Character::Config {

void DeadConfig::BuildDefaults() {
  ParamSet& m = Mode("Default");
  // Ranges take the value first, then its bounds: 60 within 20 to 100. The kind chosen here also
  // binds loaded text, since the reader refuses a different one.
  m.Put("FOV", std::make_unique<RangeParam>(60, 20, 100));
  m.Put("Distance", std::make_unique<RangeParam>(2, 0, 10));
  m.Put("RotationSpeed", std::make_unique<RangeParam>(0.5f, -10, 10));
  m.Put("Angle", std::make_unique<RangeParam>(50, 0, 80));
  m.Put("TargetOffset", std::make_unique<Vector3Param>(engine::Vector3(0, 0, 0)));
  m.Put("Collision", std::make_unique<BoolParam>(true));
  m.Put("Orthographic", std::make_unique<BoolParam>(false));
}

void EmptyConfig::BuildDefaults() { Mode("Default").Put("Orthographic", std::make_unique<BoolParam>(false)); }

}  // namespace Game::Character::Config

using Game::Character::Config::DeadConfig;
using Game::Character::Config::EmptyConfig;

ENGINE_REFLECT_AS(DeadConfig, engine::Behaviour, "DeadConfig") {}
ENGINE_REFLECT_AS(EmptyConfig, engine::Behaviour, "EmptyConfig") {}
