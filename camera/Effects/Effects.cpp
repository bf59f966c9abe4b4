// The eight camera effects and their registry declarations.
#include <algorithm>
#include <cmath>

#include "camera/Effects/FireKick.h"
#include "camera/Effects/Gestures.h"
#include "camera/Effects/Jolts.h"
#include "camera/Effects/Shakes.h"
#include "camera/Effects/SmoothRandom.h"
#include "camera/Utils/Interpolation.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vectors.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Game::Character::CameraEffects {

using engine::Vector3;
using Utils::Interpolation;

namespace {
// Stomp and Fall move along this axis and not the camera's own up, so a tilted camera still moves
// vertically.
const Vector3 kWorldUp{0, 1, 0};
}

// --- rotation shakes ---

void RotationShake::OnPlay() { diff = Vector3(0, 0, 0); }

// Takes last frame's shake off before adding the new one, so offsets do not pile up. An angle of
// 10 that includes a diff of 2 goes back to 8, and a new shake of 3 makes it 11.
void RotationShake::Wobble() {
  size = Faded(Size);
  const Vector3 shake = SmoothRandom::GetVector3(Speed) * size;
  engine::Transform* t = camera_->transform();
  t->SetEulerAngles(t->eulerAngles() - diff + shake);
  diff = shake;
}

void RotationShake::OnUpdate() { Wobble(); }

// --- explosion ---

void ExplosionCFX::Init() {
  CameraEffect::Init();
  // A fresh spring drops any motion left from before; the values are given to it in OnPlay.
  posSpring = Spring{};
  posSpring.owner = "Explosion camera effect";
}

void ExplosionCFX::OnPlay() {
  posSpring.Setup(Mass, Distance, Strength, Damping);
  // Points from the camera to the explosion and is fixed for the whole play, so a positive spring
  // distance moves the camera towards the blast. Without a camera the previous direction stays.
  if (camera_) direction = engine::math::Normalize(position - camera_->transform()->position());
  diff = Vector3(0, 0, 0);
}

void ExplosionCFX::OnUpdate() {
  const float d = posSpring.Calculate(engine::Time::deltaTime());
  const float b = FadeFactor();
  size = Faded(Size);
  const Vector3 shake = SmoothRandom::GetVector3(Speed) * size;
  engine::Transform* t = camera_->transform();
  t->SetEulerAngles(t->eulerAngles() - diff + shake);
  diff = shake;
  // Unlike the rotation, this push is not remembered and taken off again; it is added to whatever
  // position the camera has now, and so relies on the position being posed afresh.
  t->SetPosition(t->position() + direction * (d * b));
}

// --- stomp and fall ---

void Stomp::Init() {
  CameraEffect::Init();
  spring = Spring{};
  spring.owner = "Stomp camera effect";
}

void Stomp::OnPlay() { spring.Setup(Mass, Distance, Strength, Damping); }

void Stomp::OnUpdate() {
  const float d = spring.Calculate(engine::Time::deltaTime());
  engine::Transform* t = camera_->transform();
  // The spring's distance is scaled by the fade, while the spring itself keeps running at full
  // strength.
  t->SetPosition(t->position() + kWorldUp * (d * FadeFactor()));
}

void Fall::Init() {
  CameraEffect::Init();
  spring = Spring{};
  spring.owner = "Fall camera effect";
  // Set up here as well as in OnPlay, so the spring has its values even when the effect is started
  // through SetPlaying, which skips OnPlay.
  spring.Setup(Mass, Distance, Strength, Damping);
}

void Fall::OnPlay() {
  frameCounter = static_cast<float>(ForceFrames);
  spring.Setup(Mass, Distance, Strength, Damping);
}

void Fall::OnUpdate() {
  // One push per frame for the first ForceFrames frames.
  if (frameCounter > 0) {
    // The number of pushes depends on frames, not on time, so it is the same at every frame rate.
    spring.AddForce(Force);
    frameCounter -= 1;
  }
  const float d = spring.Calculate(engine::Time::deltaTime());
  // The deepest dip grows with the landing speed: half of FullImpactVelocity allows half of
  // MaxDip, and anything above the full speed allows no more than MaxDip.
  DistanceMax = MaxDip * engine::math::Clamp01(ImpactVelocity / FullImpactVelocity);
  engine::Transform* t = camera_->transform();
  // The cap limits only the downward side; a negative spring distance passes through and lifts the
  // camera.
  t->SetPosition(t->position() - kWorldUp * (std::min(d, DistanceMax) * FadeFactor()));
}

// --- head gestures ---

void HeadGesture::OnPlay() {
  diff = 0;
  if (camera_) origPos = camera_->transform()->position();
}

// Holds the camera at the position it had when the gesture began, overriding where it was posed.
// During the fade-out it is blended from there to its current position, so control returns without
// a jump.
void HeadGesture::OnUpdate() {
  engine::Transform* t = camera_->transform();
  if (fadeState != FadeState::FadeOut) {
    size = Faded(Angle);
    currPos = origPos;
  } else {
    size = RampOut(Angle);
    currPos = Interpolation::LerpS2(origPos, t->position(), fadeOutNormalized);
  }
  // Speed is in radians per unit of timeout, so one full swing takes 2 pi / Speed.
  const float swing = std::sin(timeout * Speed) * size;
  t->SetPosition(currPos);
  // Only the change is passed on, since the camera still wears the last swing: going from 3 to 5
  // turns it by 2.
  Swing(swing - diff);
  diff = swing;
}

void Yes::Swing(float delta) {
  engine::Transform* t = camera_->transform();
  Vector3 e = t->eulerAngles();
  e.x += delta;
  t->SetEulerAngles(e);
}

void No::Swing(float delta) {
  engine::Transform* t = camera_->transform();
  // Uses the angles relative to the parent, where Yes uses the world angles.
  Vector3 e = t->localEulerAngles();
  e.y += delta;
  t->SetLocalEulerAngles(e);
}

// --- recoil kick ---

void FireKick::OnPlay() {
  diff = 0;
  // Keeps the kick within Length, so the time left for the return in KickAt cannot be negative.
  KickTime = std::clamp(KickTime, 0.0f, std::max(Length, 0.0f));
}

float FireKick::KickAt(float time) const {
  // With KickTime 0 this branch is not taken for a time of zero or more, which also avoids
  // dividing by zero.
  if (time < KickTime) return Interpolation::LerpS2(0.0f, KickAngle, time / KickTime);
  // A kick that takes the whole length has nothing left to return in.
  const float back = Length - KickTime;
  if (back <= 0) return 0;
  // With Length 1 and KickTime 0.2, a time of 0.6 is (0.6 - 0.2) / 0.8 = 0.5 of the way back. The
  // clamp covers the last frame, when the time may exceed Length.
  return Interpolation::LerpS(KickAngle, 0.0f, engine::math::Clamp01((time - KickTime) / back));
}

void FireKick::OnUpdate() {
  const float a = KickAt(timeout);
  engine::Transform* t = camera_->transform();
  Vector3 e = t->eulerAngles();
  // Tilting up lowers x, so diff holds the negative tilt. With x at 8 and diff at -2, a new tilt
  // of 3 gives 8 + 2 - 3 = 7.
  e.x = e.x - diff - a;
  t->SetEulerAngles(e);
  diff = -a;
}

}  // namespace Game::Character::CameraEffects

namespace fx = Game::Character::CameraEffects;

ENGINE_REFLECT_AS(fx::RotationShake, fx::CameraEffect, "RotationShake") {
  t.Field("Size", &fx::RotationShake::Size);
  t.Field("Speed", &fx::RotationShake::Speed);
  t.Field("diff", &fx::RotationShake::diff);
  t.Field("size", &fx::RotationShake::size);
}
ENGINE_REFLECT_AS(fx::SprintShake, fx::RotationShake, "SprintShake") {}
ENGINE_REFLECT_AS(fx::Earthquake, fx::RotationShake, "Earthquake") {}

ENGINE_REFLECT_AS(fx::ExplosionCFX, fx::CameraEffect, "ExplosionCFX") {
  t.Field("Mass", &fx::ExplosionCFX::Mass);
  t.Field("Distance", &fx::ExplosionCFX::Distance);
  t.Field("Strength", &fx::ExplosionCFX::Strength);
  t.Field("Damping", &fx::ExplosionCFX::Damping);
  // Read only in OnPlay to work out the direction, so a change takes effect at the next Play.
  t.Field("position", &fx::ExplosionCFX::position);
  t.Field("Size", &fx::ExplosionCFX::Size);
  t.Field("Speed", &fx::ExplosionCFX::Speed);
  t.Field("size", &fx::ExplosionCFX::size);
  t.Field("diff", &fx::ExplosionCFX::diff);
}

// The spring receives these four values in OnPlay, so editing them during a play changes nothing
// until the next one.
ENGINE_REFLECT_AS(fx::Stomp, fx::CameraEffect, "Stomp") {
  t.Field("Mass", &fx::Stomp::Mass);
  t.Field("Distance", &fx::Stomp::Distance);
  t.Field("Strength", &fx::Stomp::Strength);
  t.Field("Damping", &fx::Stomp::Damping);
}

ENGINE_REFLECT_AS(fx::Fall, fx::CameraEffect, "Fall") {
  t.Field("Mass", &fx::Fall::Mass);
  t.Field("Distance", &fx::Fall::Distance);
  t.Field("Strength", &fx::Fall::Strength);
  t.Field("Damping", &fx::Fall::Damping);
  // Read on each pushing frame, so unlike the spring values above it can change during a play.
  t.Field("Force", &fx::Fall::Force);
  t.Field("ForceFrames", &fx::Fall::ForceFrames);
  t.Field("ImpactVelocity", &fx::Fall::ImpactVelocity);
  t.Field("frameCounter", &fx::Fall::frameCounter);
  t.Field("DistanceMax", &fx::Fall::DistanceMax);
}

ENGINE_REFLECT_AS(fx::HeadGesture, fx::CameraEffect, "HeadGesture") {
  t.Field("Angle", &fx::HeadGesture::Angle);
  t.Field("Speed", &fx::HeadGesture::Speed);
  t.Field("diff", &fx::HeadGesture::diff);
  t.Field("size", &fx::HeadGesture::size);
  t.Field("origPos", &fx::HeadGesture::origPos);
  t.Field("currPos", &fx::HeadGesture::currPos);
}
ENGINE_REFLECT_AS(fx::Yes, fx::HeadGesture, "Yes") {}
ENGINE_REFLECT_AS(fx::No, fx::HeadGesture, "No") {}

ENGINE_REFLECT_AS(fx::FireKick, fx::CameraEffect, "FireKick") {
  t.Field("KickTime", &fx::FireKick::KickTime);
  t.Field("KickAngle", &fx::FireKick::KickAngle);
  t.Field("diff", &fx::FireKick::diff);
}
