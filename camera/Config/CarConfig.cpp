/*
 * Supplies the built-in parameter tables that the chase cameras start from. BuildDefaults gives
 * its four modes the same values through FillChaseTable, and Config's loading then reads the
 * configuration file over them.
 */
#include "camera/Config/CarConfig.h"

#include "engine/reflect/Registry.h"

namespace Game::Character::Config {

void FillChaseTable(ParamSet& m, bool withDefaultPitch) {
  // A range takes its value first, then its minimum and maximum: here 60 within 20 to 100.
  m.Put("FOV", std::make_unique<RangeParam>(60, 20, 100));
  m.Put("Distance", std::make_unique<RangeParam>(2, 0, 10));
  m.Put("RotationSpeedX", std::make_unique<RangeParam>(8, 0, 10));
  m.Put("RotationSpeedY", std::make_unique<RangeParam>(5, 0, 10));
  m.Put("RotationYMax", std::make_unique<RangeParam>(80, 0, 80));
  m.Put("RotationYMin", std::make_unique<RangeParam>(-80, -80, 0));
  m.Put("TargetOffset", std::make_unique<Vector3Param>(engine::Vector3(0, 0, 0)));
  m.Put("FollowCoef", std::make_unique<RangeParam>(1, 0, 10));
  m.Put("Spring", std::make_unique<RangeParam>(0, 0, 1));
  // If a table lacks this key, the blended GetFloat throws for it, while the form that names a
  // mode returns -1.
  if (withDefaultPitch) m.Put("DefaultYRotation", std::make_unique<RangeParam>(0, -80, 80));
  m.Put("AutoYRotation", std::make_unique<RangeParam>(0, 0, 1));
  m.Put("DeadZone", std::make_unique<Vector2Param>(engine::Vector2(0, 0)));
  m.Put("WhenRotateSpeed", std::make_unique<RangeParam>(20, 0, 300));
  m.Put("SpeedRollback", std::make_unique<RangeParam>(0.03f, 0.001f, 1));
  m.Put("AutoResetTimeout", std::make_unique<RangeParam>(1, 0, 360));
  m.Put("AutoTurnMinSpeed", std::make_unique<RangeParam>(5, 0.1f, 720));
  m.Put("AutoTurnMaxSpeed", std::make_unique<RangeParam>(180, 1, 720));
  m.Put("AutoTurnAcceleration", std::make_unique<RangeParam>(1.1f, 1, 10));
  m.Put("AutoReset", std::make_unique<BoolParam>(true));
  m.Put("Orthographic", std::make_unique<BoolParam>(false));
}

void CarConfig::BuildDefaults() {
  // "Default" has to stay first, since Config::BlendStep takes its list of keys from the first
  // mode.
  for (const char* name : {"Default", "Bike", "Tank", "Helicopter"}) FillChaseTable(Mode(name), true);
}

}  // namespace Game::Character::Config

using Game::Character::Config::CarConfig;

ENGINE_REFLECT_AS(CarConfig, engine::Behaviour, "CarConfig") {}
