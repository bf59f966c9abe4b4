/*
 * Sorts what lies below the object into ground and water. The inherited FixedUpdate calls the
 * overridden CheckSurface, which lets WaterSensor refresh InWater, casts one ray and keeps the
 * highest hit of each kind. Init runs the same check at once, so the state is filled before the
 * first physics step.
 */
#include "hero/SurfaceSensor.h"

#include <algorithm>
#include <limits>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(SurfaceSensor, WaterSensor) {
  t.Field("PSS_DebugLog", &SurfaceSensor::PSS_DebugLog);
  t.Field("SurfaceLayerMask", &SurfaceSensor::SurfaceLayerMask);
  t.Field("TransformPositionOffset", &SurfaceSensor::TransformPositionOffset);
  t.Field("CheckingRayLenght", &SurfaceSensor::CheckingRayLenght);
}

void SurfaceSensor::Init() { CheckSurface(); }

void SurfaceSensor::CheckSurface() {
  // Must come first: it refreshes InWater from the trigger count, and the water rules below depend
  // on that value.
  WaterSensor::CheckSurface();
  const bool inWater = currSurfaceStatePack.InWater;
  const int n =
      engine::Physics::RaycastNonAlloc(transform()->position() + TransformPositionOffset, engine::Vector3(0, -1, 0),
                                       currentHits.data(), MaxHits, CheckingRayLenght, SurfaceLayerMask);
  // Entries past n are left over from earlier casts, so only the first n are published.
  surfaceRaycastHits.assign(currentHits.begin(), currentHits.begin() + n);
  bool aboveGround = false, aboveWater = false;
  float highestGround = -std::numeric_limits<float>::infinity();
  float highestWater = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < n; ++i) {
    const engine::RaycastHit& hit = currentHits[static_cast<size_t>(i)];
    // With no "Water" layer the number is negative and each hit counts as ground.
    if (WaterLayer() >= 0 && hit.collider->gameObject()->layer() == WaterLayer()) {
      aboveWater = true;
      highestWater = std::max(highestWater, hit.point.y);
    } else {
      aboveGround = true;
      highestGround = std::max(highestGround, hit.point.y);
    }
  }
  // Inside a volume its own surface height holds; a ray hit only tells the surface from above.
  if (aboveWater && !inWater) waterHeight = highestWater;
  // Without a ground hit the previous height stays; AboveGround tells whether it is current.
  if (aboveGround) groundHeight = highestGround;
  currSurfaceStatePack.AboveGround = aboveGround;
  currSurfaceStatePack.AboveWater = aboveWater && !inWater;
  if (PSS_DebugLog)
    engine::log::Info("{}: ground {} ({}), water {} ({}), in water {}", gameObject()->name, aboveGround, groundHeight,
                      currSurfaceStatePack.AboveWater, waterHeight, inWater);
}
