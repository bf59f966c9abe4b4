/*
 * Adds wheel contact, anti-roll and a door animation to the general vehicle. While nobody drives,
 * OpenVehicleDoor swaps the simple model for a pooled copy with moving doors, and DoorRoutine
 * gives it back. Whichever way the copy returns, OnDoorCopyReturned clears the shared state, so
 * the copy pointer and the entry lock end together.
 */
#include "vehicles/DrivableCar.h"

#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/reflect/Registry.h"
#include "hero/WaterSensor.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleParts.h"
#include "vehicles/VehicleSpecific.h"

ENGINE_REFLECT(DrivableCar, DrivableVehicle) {
  t.Field("HasEnterAnim", &DrivableCar::HasEnterAnim);
  t.Field("HasExitAnim", &DrivableCar::HasExitAnim);
}

void DrivableCar::Awake() {
  DrivableVehicle::Awake();
  steeringWheels.Reset(gameObject()->GetComponentInChildren<SteeringWheels>(true));
  if (!steeringWheels) engine::log::Warning("Drivable car without steeringWheels");
  if (AllWheels().empty()) engine::log::Error("Drivable car without wheels");
}

void DrivableCar::Init() { DrivableVehicle::Init(); }

void DrivableCar::DeInit() {
  ReturnToPoolVehicleSpecific(0);
  DrivableVehicle::DeInit();
}

// One touching wheel is enough. ApplyStabilization relies on the flag set here.
void DrivableCar::CheckLocationOnGround() {
  OnGround = false;
  for (const engine::WheelCollider* w : AllWheels())
    if (w->isGrounded()) {
      OnGround = true;
      return;
    }
}

// Weighs how far each spring is extended by the wheel's sideways distance from the centre of mass.
// Wheels 1 m out on either side at ratios 1 and 0.4 give 1 - 0.4 = 0.6, a roll torque; equal
// ratios cancel to 0.
void DrivableCar::ApplyStabilization(float force) {
  if (!OnGround) return;
  engine::Rigidbody* rb = MainRigidbody();
  if (!rb) return;
  const engine::SceneObject* com = VehiclePoints.CenterOfMass.Get();
  const engine::Vector3 c = com ? com->transform()->position() : rb->position();
  const engine::Vector3 right = transform()->right();
  float sum = 0;
  for (const engine::WheelCollider* w : AllWheels()) {
    // A suspension distance of 0 would make the ratio a division by 0.
    if (!w->isActiveAndEnabled() || w->suspensionDistance <= 0) continue;
    const engine::Vector3 at = w->transform()->position();
    sum += w->suspensionExtension() / w->suspensionDistance * glm::dot(c - at, right);
  }
  rb->AddRelativeTorque(engine::Vector3(0, 0, 1) * sum * force);
}

bool DrivableCar::IsAbleToEnter() const {
  return !whileDoorOpenLock && DrivableVehicle::IsAbleToEnter() && !DeepInWater;
}

void DrivableCar::OpenVehicleDoor(VehicleDoor door, bool isGettingIn) {
  // A driven car, a door already moving or a missing template leaves everything as it is.
  if (Controller() || vehicleSpecific || !VehicleSpecificPrefab) return;
  VehicleSpecific* copy = PoolManager::Instance()->GetFromPool(VehicleSpecificPrefab.Get());
  vehicleSpecific.Reset(copy);
  whileDoorOpenLock = true;
  // Hooked to the return itself, so the lock is freed even if the copy goes back before its
  // routine ends.
  PoolManager::Instance()->AddBeforeReturnEvent(copy->gameObject(), {this, &DrivableCar::OnDoorCopyReturned});
  if (SimpleModel) SimpleModel->SetActive(false);
  engine::Transform* body = MainRigidbody() ? MainRigidbody()->transform() : transform();
  copy->transform()->SetParent(body, false);
  copy->transform()->SetLocalPosition(engine::Vector3(0));
  copy->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  float delay = 1;
  if (auto* car = dynamic_cast<CarSpecific*>(copy)) {
    if (car->CarAnimator) {
      car->CarAnimator->SetBool(CarSpecific::EnterInCarAnimatorBool, isGettingIn);
      car->CarAnimator->SetTrigger(door == VehicleDoor::RightDoor ? CarSpecific::RightDoorOpenTrigger
                                                                  : CarSpecific::LeftDoorOpenTrigger);
    }
    delay = car->GetOutAnimationTime;
  }
  doorRoutine = engine::StartRoutine(this, DoorRoutine(delay));
}

// With a delay of 2 the car can be entered again after 1 second, and the copy goes back after 2.
engine::Routine DrivableCar::DoorRoutine(float delay) {
  co_await engine::WaitForSeconds(delay / 2);
  whileDoorOpenLock = false;
  co_await engine::WaitForSeconds(delay / 2);
  ReturnToPoolVehicleSpecific(0);
}

void DrivableCar::OnDoorCopyReturned(engine::SceneObject*) {
  vehicleSpecific.Reset();
  whileDoorOpenLock = false;
  // A driven car keeps its simple model hidden.
  if (!Controller() && SimpleModel) SimpleModel->SetActive(true);
}

void DrivableCar::ReturnToPoolVehicleSpecific(float timeDelay) {
  VehicleSpecific* copy = vehicleSpecific.Get();
  if (!copy) return;
  if (timeDelay > 0) {
    PoolManager::Instance()->ReturnToPoolWithDelay(copy->gameObject(), timeDelay);
    return;
  }
  // A routine left running would give back the next door copy too early.
  if (doorRoutine) engine::StopRoutine(this, doorRoutine);
  doorRoutine = {};
  PoolManager::Instance()->ReturnToPool(copy->gameObject());
}

void DrivableCar::Drive(HitEntity* driver) {
  // Goes before the base call: the copy's return shows the simple model, which the base then hides
  // for the drive.
  ReturnToPoolVehicleSpecific(0);
  DrivableVehicle::Drive(driver);
}
