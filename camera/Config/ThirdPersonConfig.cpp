/*
 * Fills the default table of the on-foot camera. One routine writes the same thirteen keys in the
 * same order into each mode, so modes differ only in the four values taken from an Overrides.
 * BuildDefaults picks the Overrides for each mode name.
 */
#include "camera/Config/ThirdPersonConfig.h"

#include "engine/reflect/Registry.h"

namespace Game::Character::Config {

namespace {

struct Overrides {
  float fov = 60, followCoef = 1, yMax = 80, yMin = -80;
};

// Put replaces a key in place, so filling a mode twice resets these values without duplicating or
// reordering keys.
void Fill(ParamSet& m, const Overrides& o) {
  // The arguments are value, minimum, maximum: the plain modes start at 60 within 20 to 100, the
  // aiming modes at 40.
  m.Put("FOV", std::make_unique<RangeParam>(o.fov, 20, 100));
  m.Put("Distance", std::make_unique<RangeParam>(2, 0, 10));
  m.Put("RotationSpeedX", std::make_unique<RangeParam>(8, 0, 10));
  m.Put("RotationSpeedY", std::make_unique<RangeParam>(5, 0, 10));
  m.Put("RotationYMax", std::make_unique<RangeParam>(o.yMax, 0, 80));
  m.Put("RotationYMin", std::make_unique<RangeParam>(o.yMin, -80, 0));
  m.Put("TargetOffset", std::make_unique<Vector3Param>(engine::Vector3(0, 0, 0)));
  m.Put("FollowCoef", std::make_unique<RangeParam>(o.followCoef, 0, 10));
  m.Put("Spring", std::make_unique<RangeParam>(0, 0, 1));
  m.Put("DefaultYRotation", std::make_unique<RangeParam>(0, -80, 80));
  m.Put("AutoYRotation", std::make_unique<RangeParam>(0, 0, 1));
  m.Put("DeadZone", std::make_unique<Vector2Param>(engine::Vector2(0, 0)));
  m.Put("Orthographic", std::make_unique<BoolParam>(false));
}

}  // namespace

void ThirdPersonConfig::BuildDefaults() {
  const Overrides plain;
  const Overrides aim{40, 0, 80, -80};
  const Overrides still{60, 0, 80, -80};
  // Vertical rotation is held to 50 either way here instead of 80.
  const Overrides nearWalls{60, 0, 50, -50};
  Fill(Mode("Default"), plain);
  Fill(Mode("Crouch"), plain);
  Fill(Mode("Aim"), aim);
  Fill(Mode("Sprint"), plain);
  Fill(Mode("Ragdoll"), plain);
  Fill(Mode("MeleeAim"), aim);
  for (const char* m : {"WallClimb", "BigFoot", "MechSpider", "SuperFly", "SuperFlySprint"}) Fill(Mode(m), still);
  Fill(Mode("SuperFlyNearWalls"), nearWalls);
}

}  // namespace Game::Character::Config

using Game::Character::Config::ThirdPersonConfig;
using Game::Character::Config::ThirdPersonConfigBIG;

ENGINE_REFLECT_AS(ThirdPersonConfig, engine::Behaviour, "ThirdPersonConfig") {}
ENGINE_REFLECT_AS(ThirdPersonConfigBIG, engine::Behaviour, "ThirdPersonConfigBIG") {}
