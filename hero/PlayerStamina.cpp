// The hero's stamina budget, his swimming and drowning, and the wind he hears
// while flying: the body-level rules inside his physics step.
#include <cmath>

#include "combat/SpecialRangedWeapons.h"
#include "combat/WeaponController.h"
#include "core/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/math/Random.h"
#include "engine/object/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "hero/SurfaceSensor.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatBar.h"

using engine::Vector3;

void Player::ProceedStamina() {
  AnimationController* controller = animController.Get();
  CharacterStat& stamina = stats.stamina;
  const float dt = engine::Time::deltaTime();
  const float forward = controller ? controller->GetForwardAmount() : 0;
  const float cost = defMoveState == MoveState::Fly ? StaminaPerFlySprint : StaminaPerSprint;

  // The raw buttons count here: a sprint refused for want of stamina still holds the refill back.
  StaminaRefillDelay -= dt;
  if (StaminaRefillDelay <= 0 && !inputs.sprint && !inputs.jump && forward < RefillForwardLimit && !IsSwiming)
    stamina.DoFixedUpdate();
  if (IsSwiming) stamina.SetAmount(-StaminaPerSwim * dt);
  if (inputs.sprint && stamina.Current < cost) {
    inputs.sprint = false;
    if (CharacterStatDisplay* display = stamina.StatDisplay.Get()) display->OnChanged(cost);
  }
  if (inputs.sprint && forward > 0) {
    stamina.SetAmount(-cost * dt);
    StaminaRefillDelay = StaminaRefillDelayTimeout;
  }
  if (inputs.sprint) inputs.moveInput.y = 1;
  if (stamina.Current < StaminaPerJump) engine::log::Debug("Player", "+++");

  engine::AudioSource* warning = StaminaAduioSource.Get();
  if (stamina.Current < LowStaminaShare * stamina.Max) {
    if (warning && !warning->isPlaying()) warning->Play();
    if (auto* bar = dynamic_cast<StatBar*>(stamina.StatDisplay.Get())) bar->Blink(bar->BarColor);
  } else if (warning && warning->isPlaying()) {
    warning->Stop();
  }

  // An energy gun's cartridge is a view of the stamina: its count moves with every drain and refill.
  if (::WeaponController* weapons = GetWeaponController())
    if (auto* energy = dynamic_cast<EnergyAmmoRangedWeapon*>(weapons->CurrentWeapon()))
      if (weapons->Owner.Get() == this && weapons->AmmoText) weapons->UpdateAmmoText(energy);
}

void Player::ChangeStaminaForJump() {
  stats.stamina.SetAmount(-StaminaPerJump);
  StaminaRefillDelay = StaminaRefillDelayTimeout;
}

bool Player::CheckSwiming() {
  if (defMoveState == MoveState::Fly || IsTransformer) return false;
  AnimationController* controller = animController.Get();
  SurfaceSensor* sensor = controller ? controller->GetSurfaceSensor() : nullptr;
  if (!IsInWater || !sensor) return false;
  // Standing in shallow water is walking; only deeper than the swimming depth does he float.
  if (sensor->CurrWaterSurfaceHeight() - transform()->position().y <= std::abs(SwimOffset)) return false;
  Human::Swim();
  return true;
}

void Player::Swim() { IsSwiming = CheckSwiming(); }

bool Player::CheckDrowning() {
  AnimationController* controller = animController.Get();
  SurfaceSensor* sensor = controller ? controller->GetSurfaceSensor() : nullptr;
  if (!sensor || !sensor->InWater()) return false;
  if (defMoveState == MoveState::Fly) return false;
  const PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance();
  const bool seated = facade && facade->inVehicle;
  // A car that sinks takes him down whatever his breath; swimming he drowns only once it is spent.
  if (!IsTransformer && !seated && !(IsSwiming && stats.stamina.Current <= 0)) return false;
  const Vector3 zero(0);
  OnHit(DamageType::Water, nullptr, DamagePerDrow * engine::Time::deltaTime(), zero, zero, 0);
  return true;
}

void Player::WaterRing() {
  engine::ParticleEmitter* ring = WaterEffect.Get();
  if (!ring) return;
  AnimationController* controller = animController.Get();
  SurfaceSensor* sensor = controller ? controller->GetSurfaceSensor() : nullptr;
  const bool lowFlight = sensor && sensor->AboveWater() && IsFlying();
  if (IsInWater || lowFlight) {
    ring->emit = true;
    if (sensor) {
      const Vector3 p = transform()->position();
      ring->transform()->SetPosition(Vector3(p.x, sensor->CurrWaterSurfaceHeight(), p.z));
    }
  } else {
    ring->emit = false;
  }
}

void Player::Footsteps() {
  FlyingSoundStep();
  if (!IsFlying()) Human::Footsteps();
}

void Player::FlyingSoundStep() {
  engine::AudioSource* source = AudioSource.Get();
  AnimationController* controller = animController.Get();
  if (!source || !controller) return;
  const float volume = Game::Managers::SoundManager::instance().GetSoundValue();
  if (IsFlying()) {
    const float a = std::max(std::abs(controller->GetForwardAmount()), std::abs(controller->GetStrafeAmount()));
    const float maxHigh = controller->MaxHigh();
    float h = 0;
    if (maxHigh > 0) {
      const float share = 1 - (maxHigh - transform()->position().y) / maxHigh;
      h = share * share;
    }
    // One hero template here, so the default hero's wind is his own.
    if (!source->isPlaying() && !FlySounds.empty()) {
      const int pick = engine::Random::Global().Range(0, static_cast<int>(FlySounds.size()));
      source->clip = FlySounds[static_cast<size_t>(pick)];
      source->Play();
      FlyingSound = true;
    }
    source->pitch = a + 0.75f * h;
    source->volume = (a + h) * volume;
  } else if (FlyingSound) {
    source->Stop();
    source->pitch = 1;
    source->volume = volume;
    FlyingSound = false;
  }
}
