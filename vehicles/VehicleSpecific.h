#pragma once
// Per-model data. A pooled copy is taken while a door opens or a controller
// drives; the car form carries the door animator, the lights and the sounds.
#include <string>
#include <vector>

#include "core/IInitable.h"
#include "engine/audio/AudioClip.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class Animator;
class SceneObject;
class Transform;
}  // namespace engine

// The model names quest tasks and the garage match.
enum class VehicleList : int {
  None = 0,
  F80Guard = 1,
  Pregunta = 2,
  Alpine = 3,
  SteelSnake = 4,
  ZBird = 5,
  Arancione = 6,
  SkyRay = 7,
  Cervo = 8,
  Bike = 9,
  MamasCar = 10,
  Jeep = 11,
  Van = 12,
  Universal = 13,
  Ambulance = 14,
  Police = 15,
  Helicopter = 16,
  MotoCrosser = 17,
  ShadowFighter = 18,
  RateSpacer = 19,
  Avalanche = 20,
  Longcarr = 21,
  Hammster = 22,
  Taxi = 23,
  Bigfoot = 24,
  Spider = 25,
  Steam = 26,
  Skull = 27,
  NimbusOver9K = 28,
  HoneyBadger = 29,
  Voltrix = 30,
  MisterSmall = 31,
};

class VehicleSpecific : public engine::Behaviour {
 public:
  VehicleList Name = VehicleList::None;
  engine::Ref<engine::SceneObject> Skeleton;
  engine::Ref<engine::SceneObject> SkeletonDead;
  engine::Vector3 DriverStatusPosition{0, 0, 0};
  engine::Vector3 DriverStatusRotation{0, 0, 0};
  engine::Ref<engine::SceneObject> PlayerOnlySkeleton;
  engine::Ref<engine::SceneObject> PlayerOnlyDeadSkeleton;
  engine::Vector3 PlayerDriverStatusPosition{0, 0, 0};
  engine::Vector3 PlayerDriverStatusRotation{0, 0, 0};
  bool ShowDriverStatusesPoint = false;
  float MaxLength = 3;
  float MaxHeight = 2;
  float MaxWidth = 2.5f;
  bool HasRadio = true;
  float forceGetOutAnimationLength = 3;
  int PullForce = 300000;
  int EngineTorque = 10000;
  int RotateForce = 10000;
  float BrakeTorque = 50;
  int SteerMaxAngle = 60;
  engine::Vector3 ArrowPosOffset{0, 0, 0};

  engine::Transform* PlayerSkeleton() const;
  engine::Transform* PlayerDeadSkeleton() const;
};

class CarSpecific : public VehicleSpecific, public IInitable {
 public:
  static constexpr const char* LeftDoorOpenTrigger = "LeftOpen";
  static constexpr const char* RightDoorOpenTrigger = "RightOpen";
  static constexpr const char* EnterInCarAnimatorBool = "EnterInCar";

  engine::Ref<engine::Animator> CarAnimator;
  float GetOutAnimationTime = 3;
  float PitchOffset = 0;
  std::vector<engine::Ref<engine::SceneObject>> Taillights;
  engine::AudioClipRef GearShiftSound;
  std::vector<engine::AudioClipRef> EngineSounds;
  engine::AudioClipRef BrakeSound;

  void Init() override {}
  // Doors come back closed: the animated parts take the template's local poses again.
  void DeInit() override;
};
