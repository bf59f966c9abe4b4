// The locomotion controller in the air: gravity, air control, the fall and the glide.
#include <algorithm>

#include "engine/math/Math.h"
#include "engine/physics/Queries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"

// Shapes one airborne step: it first settles gravity or air steering, then, for the player alone,
// turns a long fall into a glide and caps the speed. Most results stay in velocity, which is not
// written to the body here. The body itself gets just its gravity switch and one extra force.
void AnimationController::HandleAirborneVelocities() {
  const bool gravityOn = !ropeIsActive && animState != AnimState::WallClimb;
  if (gravityOn) rbody->useGravity = true;
  if (useGravityMults) {
    gravityMultiplier = animState == AnimState::Move ? fallGravityMultiplier : jumpGravityMultiplier;
  } else {
    const engine::Vector3 target = input.camMove * airSpeed;
    const float k = engine::Time::deltaTime() * airControl;
    velocity.x = engine::math::Lerp(velocity.x, target.x, k);
    velocity.z = engine::math::Lerp(velocity.z, target.z, k);
  }
  if (gravityOn) {
    const engine::Vector3 g = engine::Physics::gravity();
    // The engine already applies g once, so just the difference is added: a multiplier of 2 with
    // g.y = -9.81 adds another -9.81 times the mass, and a multiplier of 1 adds nothing.
    rbody->AddForce((g * gravityMultiplier - g) * rbody->mass);
  }
  if (!isPlayer) return;
  velocity += transform()->forward() * 0.1f;
  const float fall = -rbody->velocity().y;
  if (fall > jumpToFallSpeed && animState == AnimState::Jump) animState = AnimState::Move;
  // A braked glide falls slower than the speed that starts it: it holds on down to half its own speed.
  const float holdGlide = glideFallSpeed > 0 ? std::min(fallToGlideSpeed, 0.5f * glideFallSpeed) : fallToGlideSpeed;
  // With glideFallSpeed 4 and fallToGlideSpeed 10, a glide starts above 10 but holds above min(10,
  // 2) = 2, so braking down to 4 does not end it.
  SetGliding(fall > (gliding ? holdGlide : fallToGlideSpeed) && EnoughHeightForGlide());
  if (gliding) {
    if (glideFallSpeed > 0 && velocity.y < -glideFallSpeed)
      velocity.y = engine::math::MoveTowards(velocity.y, -glideFallSpeed, glideBrake * engine::Time::deltaTime());
    engine::Vector3 ahead = transform()->forward();
    ahead.y = 0;
    if (engine::math::SqrMagnitude(ahead) > 1e-8f) ahead = engine::math::Normalize(ahead);
    const engine::Vector3 glide = ahead * superheroAirSpeed + input.camMove * superheroFastAirSpeed;
    velocity.x = glide.x;
    velocity.z = glide.z;
  }
  velocity.y = std::max(velocity.y, -maxFallSpeed);
}
