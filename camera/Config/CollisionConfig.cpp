/*
 * Defines the built-in settings that the camera's collision code looks up by key. Both modes start
 * out with identical values, and Config then reads a file over them, so differences between the
 * two come from that file or from later setter calls.
 */
#include "camera/Config/CollisionConfig.h"

#include "engine/reflect/Registry.h"

namespace Game::Character::Config {

void CollisionConfig::BuildDefaults() {
  for (const char* name : {"Default", "Transformer"}) {
    ParamSet& m = Mode(name);
    m.Put("MinDistance", std::make_unique<RangeParam>(0.5f, 0, 10));
    m.Put("ReturnSpeed", std::make_unique<RangeParam>(0.4f, 0, 1));
    m.Put("ClipSpeed", std::make_unique<RangeParam>(0.05f, 0, 1));
    m.Put("IgnoreCollisionTag", std::make_unique<StringParam>("Player"));
    m.Put("TransparentCollisionTag", std::make_unique<StringParam>("CameraTransparent"));
    m.Put("TargetSphereRadius", std::make_unique<RangeParam>(0.5f, 0, 1));
    m.Put("RaycastTolerance", std::make_unique<RangeParam>(0.5f, 0, 1));
    m.Put("TargetClipSpeed", std::make_unique<RangeParam>(0.1f, 0, 1));
    m.Put("ReturnTargetSpeed", std::make_unique<RangeParam>(0.1f, 0, 1));
    m.Put("SphereCastRadius", std::make_unique<RangeParam>(0.1f, 0, 1));
    m.Put("SphereCastTolerance", std::make_unique<RangeParam>(0.5f, 0, 1));
    // Index 0 selects "Simple". CameraCollision::GetCollisionAlgorithm compares these texts, so an
    // option it does not know ends in a warning and the simple algorithm.
    m.Put("CollisionAlgorithm",
          std::make_unique<SelectionParam>(0, std::vector<std::string>{"Simple", "Spherical", "Volumetric"}));
    m.Put("ConeRadius", std::make_unique<Vector2Param>(engine::Vector2(0.5f, 1)));
    // The upper bound equals VolumetricCollision::maxRays, to which the segment count is clamped.
    m.Put("ConeSegments", std::make_unique<RangeParam>(3, 3, 10));
    m.Put("HeadOffset", std::make_unique<RangeParam>(1.6f, 0, 10));
    m.Put("NearClipPlane", std::make_unique<RangeParam>(0.01f, 0, 1));
  }
}

}  // namespace Game::Character::Config

using Game::Character::Config::CollisionConfig;

ENGINE_REFLECT_AS(CollisionConfig, engine::Behaviour, "CollisionConfig") {}
