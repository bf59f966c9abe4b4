/*
 * Runs the clock of a camera effect and shapes its strength. Play rewinds the clock and calls
 * OnPlay; PostUpdate then advances it once per call, works out the fade phase and hands over to
 * OnUpdate, where a subclass moves the camera. Init has to find the rig's camera first: without
 * one the time still runs, but OnUpdate is skipped.
 */
#include "camera/Effects/CameraEffect.h"

#include <algorithm>

#include "camera/CameraManager.h"
#include "camera/Effects/EffectManager.h"
#include "camera/Utils/Interpolation.h"
#include "engine/math/Scalar.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Game::Character::CameraEffects {

using Utils::Interpolation;

void CameraEffect::OnEnable() {
  if (initialised_) return;
  EffectManager* manager = GetComponent<EffectManager>();
  if (!manager) manager = EffectManager::Instance();
  // With no manager the effect stays uninitialised, so a later enable or the manager's Awake can
  // still set it up.
  if (!manager) return;
  manager->Register(this);
  Init();
}

void CameraEffect::Init() {
  playing_ = false;
  initialised_ = true;
  if (CameraManager* m = CameraManager::Instance()) camera_ = m->RigCamera;
}

void CameraEffect::Play() {
  timeout = 0;
  playing_ = true;
  // The upper bound is kept at zero or more because std::clamp needs its low bound not to exceed
  // its high one.
  FadeIn = std::clamp(FadeIn, 0.0f, std::max(Length, 0.0f));
  FadeOut = std::clamp(FadeOut, 0.0f, std::max(Length, 0.0f));
  OnPlay();
}

void CameraEffect::Stop() {
  playing_ = false;
  OnStop();
}

void CameraEffect::Delete() {
  // Only takes the effect off the manager's list; the playing flag is left as it is.
  if (EffectManager* m = EffectManager::Instance()) m->Delete(this);
}

void CameraEffect::PostUpdate() {
  timeout += engine::Time::deltaTime();
  timeoutNormalized = Length > 0 ? engine::math::Clamp01(timeout / Length) : 1.0f;
  fadeState = FadeState::Full;
  if (FadeIn > 0) {
    if (timeout < FadeIn) {
      fadeInNormalized = timeout / FadeIn;
      fadeState = FadeState::FadeIn;
    } else {
      fadeInNormalized = 1;
    }
  }
  if (FadeOut > 0) {
    // Tested after the fade-in, so the fade-out wins where the two overlap. With Length 1 and
    // FadeOut 0.5, a timeout of 0.75 gives (0.75 - 0.5) / 0.5 = 0.5.
    if (timeout > Length - FadeOut) {
      fadeOutNormalized = (timeout - (Length - FadeOut)) / FadeOut;
      fadeState = FadeState::FadeOut;
    } else {
      fadeOutNormalized = 0;
    }
  }
  if (timeout > Length) {
    if (Loop) {
      Play();
    } else {
      playing_ = false;
      OnStop();
    }
  }
  // Also reached on the frame the effect ends, so OnUpdate can see a timeout slightly beyond
  // Length.
  if (camera_) OnUpdate();
}

float CameraEffect::RampIn(float v) const { return Interpolation::LerpS3(0.0f, v, 1 - fadeInNormalized); }
float CameraEffect::RampOut(float v) const { return Interpolation::LerpS2(v, 0.0f, fadeOutNormalized); }
float CameraEffect::Faded(float v) const {
  switch (fadeState) {
    case FadeState::FadeIn:
      return RampIn(v);
    case FadeState::FadeOut:
      return RampOut(v);
    case FadeState::Full:
      break;
  }
  return v;
}

}  // namespace Game::Character::CameraEffects

namespace fx = Game::Character::CameraEffects;

ENGINE_ENUM(fx::Type, {"Explosion", fx::Type::Explosion}, {"Stomp", fx::Type::Stomp},
            {"Earthquake", fx::Type::Earthquake}, {"Yes", fx::Type::Yes}, {"No", fx::Type::No},
            {"FireKick", fx::Type::FireKick}, {"SprintShake", fx::Type::SprintShake});
ENGINE_ENUM(fx::FadeState, {"FadeIn", fx::FadeState::FadeIn}, {"Full", fx::FadeState::Full},
            {"FadeOut", fx::FadeState::FadeOut});

ENGINE_REFLECT_AS(fx::CameraEffect, engine::Behaviour, "CameraEffect") {
  // Setting this only flips the flag: unlike Play, it neither rewinds timeout nor calls OnPlay.
  t.template Property<bool>(
      "Playing", [](const fx::CameraEffect& e) { return e.Playing(); },
      [](fx::CameraEffect& e, bool v) { e.SetPlaying(v); });
  t.Field("Loop", &fx::CameraEffect::Loop);
  t.Field("Length", &fx::CameraEffect::Length);
  t.Field("FadeIn", &fx::CameraEffect::FadeIn);
  t.Field("FadeOut", &fx::CameraEffect::FadeOut);
  t.Field("timeout", &fx::CameraEffect::timeout);
  t.Field("timeoutNormalized", &fx::CameraEffect::timeoutNormalized);
  t.Field("fadeInNormalized", &fx::CameraEffect::fadeInNormalized);
  t.Field("fadeOutNormalized", &fx::CameraEffect::fadeOutNormalized);
  t.Field("fadeState", &fx::CameraEffect::fadeState);
  t.Method("Play", &fx::CameraEffect::Play);
  t.Method("Stop", &fx::CameraEffect::Stop);
}
