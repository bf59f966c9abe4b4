/*
 * Turns the steer and throttle axes into motion for the car being driven. Init collects the
 * wheels, sounds and gear width from the vehicle, Update turns the steered wheels, and FixedUpdate
 * works out speed and braking first, because the lights, gears, engine pitch and forces then read
 * those shared values. DeInit brakes the wheels before it forgets them, then either finishes at
 * once or waits for the door animation; in that case DeferredDeInit runs the stored callback, by
 * timer or when CompleteDeferredDeInit forces it.
 */
#include "vehicles/CarController.h"

#include <algorithm>
#include <cmath>

#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternions.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/time/Time.h"
#include "player/PlayerCharacter.h"
#include "player/StatsManager.h"
#include "ui/Controls.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleParts.h"
#include "vehicles/VehicleSpecific.h"
#include "vehicles/VehicleStatus.h"

using Game::GlobalComponent::Controls;

ENGINE_REFLECT(CarController, VehicleController) {
  t.Field("ScratchParticles", &CarController::ScratchParticles);
  t.Field("minFrictionMaterial", &CarController::minFrictionMaterial);
  t.Field("standartFrictionMaterial", &CarController::standartFrictionMaterial);
  t.Method("DeferredDeInit", &CarController::DeferredDeInit);
}

// Gives a hero stat as a multiplier: 1.2 stays 1.2, while 0, a negative value or no hero gives 1,
// so a missing upgrade cannot hold the car still.
float CarController::PlayerStat(int stat) const {
  const PlayerCharacter* hero = Player();
  // A hero without the upgrade table drives on the vehicle's own tuning.
  const float value =
      hero ? const_cast<PlayerCharacter*>(hero)->Stats().GetPlayerStat(static_cast<StatsList>(stat)) : 0;
  return value > 0 ? value : 1.0f;
}

// Reverse gets half the forward limit: a MaxSpeed of 100 with a stat of 1.2 gives 120 forward and
// 60 back. Without a vehicle the result is 0, which Init has to allow for.
float CarController::CalcMaxSpeed(bool isReverse) const {
  const DrivableVehicle* v = Vehicle();
  const float base = v ? v->MaxSpeed : 0;
  return (isReverse ? base * 0.5f : base) * PlayerStat(static_cast<int>(StatsList::DrivingMaxSpeed));
}

// Projects the velocity on the car's forward axis, so a sideways slide counts as nothing and
// reversing is negative; 10 m/s ahead reads 36.
float CarController::CalcSpeedKmh() const {
  const engine::Rigidbody* rb = Body();
  return rb ? glm::dot(rb->velocity(), rb->transform()->forward()) * 3.6f : 0.0f;
}

// One wheel in the air is enough for false; an empty wheel list gives true.
bool CarController::WheelsOnGround() const {
  for (const engine::WheelCollider* w : wheels)
    if (!w->isGrounded()) return false;
  return true;
}

void CarController::Init(DrivableVehicle* vehicle) {
  // The base goes first: this method does not store the vehicle itself, yet CalcMaxSpeed below
  // reads it through Vehicle().
  VehicleController::Init(vehicle);
  wheels = vehicle->AllWheels();
  steerWheels.clear();
  if (auto* marker = vehicle->gameObject()->GetComponentInChildren<SteeringWheels>(true))
    for (auto& w : marker->Wheels)
      if (w) steerWheels.push_back(w.Get());
  // Lifts the holding brake that a parked car's wheels carry.
  for (engine::WheelCollider* w : wheels) w->brakeTorque = 0;
  carSpecific.Reset(dynamic_cast<CarSpecific*>(Specific()));
  vehicleStatus.Reset(vehicle->GetVehicleStatus());
  engineSounds.clear();
  gearShiftSound.reset();
  if (CarSpecific* parts = carSpecific.Get()) {
    if (const VehicleSound* sounds = vehicle->SoundsPrefab.Get()) {
      engineSounds = sounds->EngineSounds;
      gearShiftSound = sounds->GearShiftSound;
    }
    if (!parts->EngineSounds.empty()) engineSounds = parts->EngineSounds;
    if (parts->GearShiftSound) gearShiftSound = parts->GearShiftSound;
    if (parts->BrakeSound && BrakeAudioSource) {
      BrakeAudioSource->loop = true;
      BrakeAudioSource->clip = parts->BrakeSound;
    }
    if (EngineAudioSource) EngineAudioSource->pitch = StartPitch;
  }
  // The floor of 1 keeps the gear width above 0, since the shift pause and the engine pitch divide
  // by it.
  const float top = std::max(CalcMaxSpeed(false), 1.0f);
  // The gears below the last share 70% of the range: with a top of 100 the width is (100 - 30) / 5
  // = 14, and sixth is reached above 5 * 14 = 70.
  speedToNextGear = (top - lastGearOverallPercentage * top) / (GearsCount - 1);
  // The top speed cancels out, so the pause between shifts is 1 / 0.84, about 1.19 seconds,
  // whatever the car.
  shiftGearTimeOut = top / (GearsCount * speedToNextGear);
  inited = true;
}

void CarController::Update() {
  if (!IsInitialized) return;
  const float angle = Controls::GetAxis(SteerAxeName) * SteerMaxAngle;
  for (engine::WheelCollider* w : steerWheels) w->steerAngle = angle;
}

void CarController::FixedUpdate() {
  VehicleController::FixedUpdate();
  // A sinking car keeps the holding brake its drowning set.
  if (!IsInitialized || drowningThisStep) return;
  const float dt = engine::Time::fixedDeltaTime();
  speed = CalcSpeedKmh();
  float throttle = Controls::GetAxis(ThrottleAxeName);
  const float steer = Controls::GetAxis(SteerAxeName);
  // Below 1 km/h the throttle drives either way; above, against the travel it brakes.
  isBraking = throttle * std::trunc(speed) < 0;
  BrakeEffect();
  // Cut only after isBraking is worked out, so the brake lights still follow the driver's input
  // when the engine is off.
  if (!engineEnabled) throttle = 0;
  ShiftGears(throttle);
  ProceedEnginePitchSound(throttle);
  engine::Rigidbody* rb = Body();
  if (!rb) return;
  const bool reverse = speed < 0;
  // At the limit the engine adds no more drive, but throttle against the travel still gets in, so
  // a car above its limit can brake.
  if (std::abs(speed) < CalcMaxSpeed(reverse) || (throttle < 0 && speed > 0) || (throttle > 0 && speed < 0)) {
    if (WheelsOnGround()) {
      const float pull = throttle * PullForce * dt * gearEffect * Vehicle()->Acceleration *
                         PlayerStat(static_cast<int>(StatsList::CarAcceleration));
      rb->AddRelativeForce(engine::Vector3(0, 0, pull));
    }
    // The torque is shared out among the wheels: at full throttle, a 0.02 s step and four wheels,
    // 0.02 * 30000 / 4 = 150 each. The empty check avoids a division by 0.
    const float motor = wheels.empty() ? 0 : dt * throttle * EngineTorque / static_cast<float>(wheels.size());
    for (engine::WheelCollider* w : wheels) {
      w->motorTorque = isBraking ? 0 : motor;
      w->brakeTorque = isBraking ? PullForce : 0;
    }
  }
  // The turning torque changes sign in reverse, so the body swings the way the steered wheels
  // point it.
  const float direction = speed < 0 ? -1.0f : 1.0f;
  rb->AddRelativeTorque(engine::Vector3(0, direction * steer * RotateForce * dt, 0));
  Vehicle()->ApplyStabilization(StabilizationForce * dt);
}

// Moves at most one gear per call and then waits out shiftGearTimeOut. gearEffect does not recover
// during that wait, so the pull stays near half after an upshift.
void CarController::ShiftGears(float throttle) {
  const float dt = engine::Time::fixedDeltaTime();
  shiftGearTimer -= dt;
  if (shiftGearTimer > 0) return;
  const float v = speed;
  if (std::abs(v) < 0.1f || std::abs(throttle) < 0.2f) return;
  int g = currGear;
  const float S = speedToNextGear;
  // The recovery rate shrinks in higher gears and towards a gear's upper end: with a width of 14,
  // gear 3 at 35 km/h gives 1 - 0.5 * (0.5 + 0.5) = 0.5.
  float k = 1 - 0.5f * (static_cast<float>(g) / GearsCount + (v - static_cast<float>(g - 1) * S) / S);
  if (g != 0 && v <= 0) {
    g = 0;
    currGear = 0;
    k = 1;
    shiftGearTimer = shiftGearTimeOut;
  }
  // Gear g is left upwards above g widths and downwards half a width below its own start. With a
  // width of 14, gear 3 is entered above 28 and dropped under 21, so a steady speed near 28 does
  // not flip between gears.
  if (v > S && g <= GearsCount - 1 && v > S * static_cast<float>(g)) {
    currGear = g + 1;
    gearEffect = 0.5f;
    shiftGearTimer = shiftGearTimeOut;
  } else if (g >= 2 && v + 0.5f * S < static_cast<float>(g - 1) * S) {
    currGear = g - 1;
    shiftGearTimer = shiftGearTimeOut;
  }
  gearEffect = engine::math::Lerp(gearEffect, 1.0f, std::abs(k) * dt);
}

void CarController::ProceedEnginePitchSound(float throttle) {
  engine::AudioSource* source = EngineAudioSource.Get();
  if (!Body() || !source) return;
  const float dt = engine::Time::fixedDeltaTime();
  const float P = carSpecific ? carSpecific->PitchOffset : 0;
  const float S = speedToNextGear;
  // The pitch follows a smoothed speed, so a sudden jolt does not jerk the sound.
  averageSpeed = engine::math::Lerp(averageSpeed, speed, dt);
  float target, minimum, maximum;
  // With a width of 14 and no offset, gear 3 at a smoothed 35 km/h gives 35 / 42 = 0.83; gear 1 at
  // 7 km/h gives 0.4 * (1 + 0.5) = 0.6.
  if (currGear >= 2) {
    target = averageSpeed / (static_cast<float>(currGear) * S) + P;
    minimum = P + 0.45f;
    maximum = P + 2;
  } else {
    minimum = P + 0.4f;
    target = minimum * (1 + std::abs(averageSpeed) / S + P);
    maximum = P + 1.5f;
  }
  bool wasReducing = false;
  if (std::abs(throttle) < 0.1f) {
    reducePitch = true;
  } else {
    // After coasting or braking the pitch climbs back to its target gradually; reducePitch stays
    // set until the two are within 0.01, and from then on the pitch tracks the target directly.
    wasReducing = reducePitch;
    ProceedEngineSound(currGear);
  }
  float& pitch = source->pitch;
  if (isBraking) {
    reducePitch = true;
    pitch = engine::math::Lerp(pitch, minimum, 5 * dt);
  } else if (std::abs(throttle) >= 0.1f && wasReducing) {
    pitch = std::clamp(engine::math::Lerp(pitch, target, 5 * dt), minimum, maximum);
    if (std::abs(pitch - target) <= 0.01f) reducePitch = false;
  } else if (reducePitch) {
    pitch = engine::math::Lerp(pitch, minimum, 5 * dt);
  } else if (WheelsOnGround()) {
    pitch = std::clamp(target, minimum, maximum);
  } else {
    // With a wheel off the ground, speed says little about engine load, so the pitch drifts to
    // half the maximum instead.
    pitch = engine::math::Lerp(pitch, maximum / 2, maximum * dt);
  }
}

void CarController::ProceedEngineSound(int id) {
  engine::AudioSource* source = EngineAudioSource.Get();
  if (!source || engineSounds.empty()) return;
  // Gears past the end of the list share its last clip: gear 6 with three clips uses index 2.
  const int index = std::clamp(id, 0, static_cast<int>(engineSounds.size()) - 1);
  const engine::AudioClipRef& clip = engineSounds[static_cast<size_t>(index)];
  if (!clip) return;
  // The shift sound goes with a change of clip, not of gear, so two gears that share a clip pass
  // without it.
  if (source->clip != clip) {
    // The engine source sits on the controller: the shift is heard where the car is.
    if (gearShiftSound) source->PlayOneShot(gearShiftSound, 1);
    source->clip = clip;
  }
  if (!source->isPlaying()) source->Play();
}

// Acts on changes only, comparing isBraking with what already plays or shines. A car without
// taillights returns early and gets no brake sound either.
void CarController::BrakeEffect() {
  CarSpecific* parts = carSpecific.Get();
  if (!parts || parts->Taillights.empty()) return;
  if (engine::AudioSource* brake = BrakeAudioSource.Get()) {
    if (isBraking != brake->isPlaying()) {
      // The sound starts only above one gear width, but once started it lasts until the brake is
      // released or a wheel leaves the ground.
      if (std::abs(speed) <= speedToNextGear || !isBraking)
        brake->Stop();
      else
        brake->Play();
    }
    if (!WheelsOnGround()) brake->Stop();
  }
  // The first light stands for the whole set, which saves switching them all on every step.
  engine::SceneObject* first = parts->Taillights.front().Get();
  if (first && first->activeSelf() != isBraking)
    for (auto& light : parts->Taillights)
      if (light) light->SetActive(isBraking);
}

void CarController::Particles(const engine::Collision& collision) {
  if (collision.contacts.empty() || !ScratchParticles) return;
  const engine::Vector3 n = collision.contacts.front().normal;
  const engine::Vector3 rv = collision.relativeVelocity;
  // This double product leaves the part of the velocity that runs along the surface; a head-on hit
  // leaves nothing, and the length check below then avoids dividing by 0.
  const engine::Vector3 c = glm::cross(glm::cross(n, rv), n);
  const float cl = glm::length(c), rl = glm::length(rv);
  if (cl < 1e-6f || rl < 1e-6f) return;
  const engine::Vector3 tangent = c / cl;
  const float a = glm::dot(tangent, rv);
  const float b = glm::dot(tangent, rv / rl);
  // Sparks need a fast and shallow scrape. Velocity (4, -3, 0) on a floor slides at 4 with 4 / 5 =
  // 0.8 and passes; (4, -5, 0) gives about 0.62 and does not.
  if (std::abs(a) > minScratchVelocity && b > normalizedImpactAngle) {
    engine::SceneObject* sparks = PoolManager::Instance()->GetFromPool(
        ScratchParticles.Get(), collision.contacts.front().point, engine::math::LookRotation(tangent + rv));
    PoolManager::Instance()->ReturnToPoolWithDelay(sparks, 1);
  }
}

void CarController::Animate(DrivableVehicle* vehicle) {
  CarSpecific* parts = carSpecific.Get();
  if (parts && parts->CarAnimator && vehicle && vehicle->AnimateGetInOut) {
    parts->CarAnimator->SetBool(CarSpecific::EnterInCarAnimatorBool, true);
    parts->CarAnimator->SetTrigger(CarSpecific::LeftDoorOpenTrigger);
  }
}

void CarController::DeInit(DeInitCallback callbackAfterDeInit) {
  // Must come before the lists are cleared, as it brakes the wheels through them.
  StopVehicle(false);
  if (EngineAudioSource) EngineAudioSource->Stop();
  IsInitialized = false;
  wheels.clear();
  steerWheels.clear();
  engineEnabled = true;
  CarSpecific* parts = carSpecific.Get();
  const DrivableVehicle* vehicle = Vehicle();
  if (parts && parts->CarAnimator && vehicle && vehicle->AnimateGetInOut) {
    parts->CarAnimator->SetBool(CarSpecific::EnterInCarAnimatorBool, false);
    parts->CarAnimator->SetTrigger(CarSpecific::LeftDoorOpenTrigger);
    deInitAction = std::move(callbackAfterDeInit);
    deInitPending = true;
    // The timer finds the method by its registered name, so this text and the reflected one must
    // match. carSpecific is kept until then for the running animation.
    engine::Invoke(this, "DeferredDeInit", parts->GetOutAnimationTime);
  } else {
    carSpecific.Reset();
    BaseDeInit(callbackAfterDeInit);
  }
  inited = false;
}

void CarController::DeferredDeInit() {
  // The flag and the stored callback are cleared before the hand-back runs, because the callback
  // can return this controller to the pool; a second call then does nothing.
  if (!deInitPending) return;
  deInitPending = false;
  DeInitCallback callback = std::move(deInitAction);
  deInitAction = nullptr;
  carSpecific.Reset();
  BaseDeInit(callback);
}

void CarController::CompleteDeferredDeInit() {
  if (!deInitPending) return;
  // Without this the old timer could fire during a later drive of the same pooled controller.
  engine::CancelInvoke(this, "DeferredDeInit");
  DeferredDeInit();
}

void CarController::StopVehicle(bool inMoment) {
  if (inMoment)
    if (engine::Rigidbody* rb = Body()) rb->SetVelocity(engine::Vector3(0));
  for (engine::WheelCollider* w : wheels) w->brakeTorque = BrakeTorque;
  if (vehicleStatus && vehicleStatus->MainCollider) vehicleStatus->MainCollider->material = standartFrictionMaterial;
}

// One wheel on the ground is enough here, unlike in WheelsOnGround, and an empty list gives false.
bool CarController::EnabledToExit() const {
  for (const engine::WheelCollider* w : wheels)
    if (w->isGrounded()) return true;
  return false;
}

void CarController::Drowning() {
  if (!inited) return;
  VehicleController::Drowning();
  if (EngineAudioSource) EngineAudioSource->Stop();
  for (engine::WheelCollider* w : wheels) w->brakeTorque = BrakeTorque;
}
