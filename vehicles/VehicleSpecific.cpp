/*
 * Makes the per-model vehicle data known to the reflection registry and answers which skeleton the
 * player should use. The car form can also put its animated parts back to the poses of the prefab
 * it was copied from, so that a reused copy does not show a door left open by its last user.
 */
#include "vehicles/VehicleSpecific.h"

#include "core/ExtensionMethods.h"
#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"

// Pairs each enumerator with its text name. A new model needs an entry here as well as in the
// enum.
ENGINE_ENUM(VehicleList, {"None", VehicleList::None}, {"F80Guard", VehicleList::F80Guard},
            {"Pregunta", VehicleList::Pregunta}, {"Alpine", VehicleList::Alpine},
            {"SteelSnake", VehicleList::SteelSnake}, {"ZBird", VehicleList::ZBird},
            {"Arancione", VehicleList::Arancione}, {"SkyRay", VehicleList::SkyRay}, {"Cervo", VehicleList::Cervo},
            {"Bike", VehicleList::Bike}, {"MamasCar", VehicleList::MamasCar}, {"Jeep", VehicleList::Jeep},
            {"Van", VehicleList::Van}, {"Universal", VehicleList::Universal}, {"Ambulance", VehicleList::Ambulance},
            {"Police", VehicleList::Police}, {"Helicopter", VehicleList::Helicopter},
            {"MotoCrosser", VehicleList::MotoCrosser}, {"ShadowFighter", VehicleList::ShadowFighter},
            {"RateSpacer", VehicleList::RateSpacer}, {"Avalanche", VehicleList::Avalanche},
            {"Longcarr", VehicleList::Longcarr}, {"Hammster", VehicleList::Hammster}, {"Taxi", VehicleList::Taxi},
            {"Bigfoot", VehicleList::Bigfoot}, {"Spider", VehicleList::Spider}, {"Steam", VehicleList::Steam},
            {"Skull", VehicleList::Skull}, {"NimbusOver9K", VehicleList::NimbusOver9K},
            {"HoneyBadger", VehicleList::HoneyBadger}, {"Voltrix", VehicleList::Voltrix},
            {"MisterSmall", VehicleList::MisterSmall});

// The strings are separate from the C++ names: renaming a member does not rename its field in the
// data.
ENGINE_REFLECT(VehicleSpecific, engine::Behaviour) {
  t.Field("Name", &VehicleSpecific::Name);
  t.Field("Skeleton", &VehicleSpecific::Skeleton);
  t.Field("SkeletonDead", &VehicleSpecific::SkeletonDead);
  t.Field("DriverStatusPosition", &VehicleSpecific::DriverStatusPosition);
  t.Field("DriverStatusRotation", &VehicleSpecific::DriverStatusRotation);
  t.Field("PlayerOnlySkeleton", &VehicleSpecific::PlayerOnlySkeleton);
  t.Field("PlayerOnlyDeadSkeleton", &VehicleSpecific::PlayerOnlyDeadSkeleton);
  t.Field("PlayerDriverStatusPosition", &VehicleSpecific::PlayerDriverStatusPosition);
  t.Field("PlayerDriverStatusRotation", &VehicleSpecific::PlayerDriverStatusRotation);
  t.Field("ShowDriverStatusesPoint", &VehicleSpecific::ShowDriverStatusesPoint);
  t.Field("MaxLength", &VehicleSpecific::MaxLength);
  t.Field("MaxHeight", &VehicleSpecific::MaxHeight);
  t.Field("MaxWidth", &VehicleSpecific::MaxWidth);
  t.Field("HasRadio", &VehicleSpecific::HasRadio);
  t.Field("forceGetOutAnimationLength", &VehicleSpecific::forceGetOutAnimationLength);
  t.Field("PullForce", &VehicleSpecific::PullForce);
  t.Field("EngineTorque", &VehicleSpecific::EngineTorque);
  t.Field("RotateForce", &VehicleSpecific::RotateForce);
  t.Field("BrakeTorque", &VehicleSpecific::BrakeTorque);
  t.Field("SteerMaxAngle", &VehicleSpecific::SteerMaxAngle);
  t.Field("ArrowPosOffset", &VehicleSpecific::ArrowPosOffset);
}

// VehicleSpecific is named as the base, so only the fields that the car form adds are listed here.
ENGINE_REFLECT(CarSpecific, VehicleSpecific) {
  t.Field("CarAnimator", &CarSpecific::CarAnimator);
  t.Field("GetOutAnimationTime", &CarSpecific::GetOutAnimationTime);
  t.Field("PitchOffset", &CarSpecific::PitchOffset);
  t.Field("Taillights", &CarSpecific::Taillights);
  t.Field("GearShiftSound", &CarSpecific::GearShiftSound);
  t.Field("EngineSounds", &CarSpecific::EngineSounds);
  t.Field("BrakeSound", &CarSpecific::BrakeSound);
}

// Prefers the player's own skeleton and falls back to the shared one. The result is null when
// neither is set, so callers have to check it.
engine::Transform* VehicleSpecific::PlayerSkeleton() const {
  engine::SceneObject* o = PlayerOnlySkeleton ? PlayerOnlySkeleton.Get() : Skeleton.Get();
  return o ? o->transform() : nullptr;
}

// Falls back independently of PlayerSkeleton: a model with only PlayerOnlySkeleton set gives that
// one for the living player and the shared SkeletonDead for the dead one.
engine::Transform* VehicleSpecific::PlayerDeadSkeleton() const {
  engine::SceneObject* o = PlayerOnlyDeadSkeleton ? PlayerOnlyDeadSkeleton.Get() : SkeletonDead.Get();
  return o ? o->transform() : nullptr;
}

void CarSpecific::DeInit() {
  const engine::SceneObject* prefab = PoolManager::Instance()->PrefabOf(gameObject());
  // An object with no known prefab has nothing to be restored from, and one without an animator
  // has no animated parts to restore; both are left as they are.
  if (!prefab || !CarAnimator) return;
  // The component is looked up on the prefab, not on this copy, because the copy's own transforms
  // are the ones the animation has moved. The prefab is only read, as other copies are made from
  // it.
  const auto* original = prefab->GetComponent<CarSpecific>();
  if (!original || !original->CarAnimator) return;
  // Paired by name, so a door that changed places among its siblings still gets its own pose.
  Utils::CopyTransforms(original->CarAnimator->transform(), CarAnimator->transform());
}
