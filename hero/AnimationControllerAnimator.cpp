// The locomotion controller's animator side: the parameters written at the end
// of every step, melee or ground smash, head look-at, the vehicle hooks and the
// animation events the clips call.
#include <cmath>

#include "combat/Explosion.h"
#include "combat/TargetManager.h"
#include "combat/WeaponController.h"
#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Queries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routine/Routine.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/Human.h"

using engine::Animator;
using engine::Vector3;
using Game::Character::CharacterController::TargetManager;

namespace {
// A swing covers the crosshair: it is hidden while a blow is under way.
void HideCrosshair(bool hide) {
  if (TargetManager* aim = TargetManager::Instance()) aim->HideCrosshair = hide;
}
}  // namespace

// Must run before the first UpdateAnimator, which addresses its parameters by these ids. The
// strings have to match the parameter names in the animator asset letter for letter.
void AnimationController::HashAnimatorParameters() {
  auto h = [](const char* name) { return Animator::StringToHash(name); };
  hash.Forward = h("Forward");
  hash.Turn = h("Turn");
  hash.Crouch = h("Crouch");
  hash.OnGround = h("OnGround");
  hash.Jump = h("Jump");
  hash.JumpLeg = h("JumpLeg");
  hash.Strafe = h("Strafe");
  hash.StrafeDir = h("StrafeDir");
  hash.Sprint = h("Sprint");
  hash.Reset = h("Reset");
  hash.Die = h("Die");
  hash.ClimbLow = h("ClimbLow");
  hash.ClimbMedium = h("ClimbMedium");
  hash.ClimbHigh = h("ClimbHigh");
  hash.DoMelee = h("DoMelee");
  hash.Melee = h("Melee");
  hash.MeleeWeaponType = h("MeleeWeaponType");
  hash.MeleeWeaponAttackSpeed = h("MeleeWeaponAttackSpeed");
  hash.DoSmash = h("DoSmash");
  hash.RangedWeaponType = h("RangedWeaponType");
  hash.RangedWeaponShoot = h("RangedWeaponShoot");
  hash.RangedWeaponRecharge = h("RangedWeaponRecharge");
  hash.GetIn = h("GetIn");
  hash.GetOut = h("GetOut");
  hash.StartInCar = h("StartInCar");
  hash.JumpOut = h("JumpOut");
  hash.ForceGet = h("ForceGet");
  hash.DeadInCar = h("DeadInCar");
  hash.CharacterLeftFromVehicle = h("CharacterLeftFromVehicle");
  hash.VehicleType = h("VehicleType");
  hash.IsMoving = h("IsMoving");
  hash.NearWall = h("NearWall");
  hash.IsOnWater = h("IsOnWater");
  hash.ShootRopeFly = h("ShootRopeFly");
  hash.ShootRopeDrag = h("ShootRopeDrag");
  hash.RopeFail = h("RopeFail");
  hash.Flying = h("Flying");
  hash.UseSuperheroLandings = h("UseSuperheroLandings");
  hash.Gliding = h("Gliding");
  hash.IsFlying = h("IsFlying");
  hash.GroundedSpeedMultiplier = h("GroundedSpeedMultiplier");
  hash.Grounded = h("Grounded");
}

// Copies the controller's state into the animator and uses up the one-shot climb request. It does
// nothing until the controller is initialized, so a climb request raised earlier stays pending.
void AnimationController::UpdateAnimator() {
  Animator* anim = mainAnimator.Get();
  if (!initialized || !anim) return;
  const AttackState& attack = CurrentAttack();
  const float dt = FrameTime();
  const bool swimming = IsSwimming();

  // In a plain jump, fall or glide root motion is off, because there the movement comes from
  // velocity and gravity and not from the clip.
  anim->applyRootMotion = animOnGround || isSuperFlying || swimming;
  anim->SetFloat(hash.Forward, forwardAmount, 0.1f, dt);
  // While aiming the body strafes: turn and crouch keep what they were.
  if (!attack.Aim) {
    anim->SetFloat(hash.Turn, turnAmount * turnAnimMult, 0.1f, dt);
    anim->SetBool(hash.Crouch, animState == AnimState::Crouch);
  }
  anim->SetBool(hash.OnGround, animOnGround);
  // Written in the air only, so after landing the parameter keeps the last vertical speed of the
  // fall.
  if (!animOnGround && !swimming) anim->SetFloat(hash.Jump, velocity.y);
  if (animOnGround) {
    // The whole part of normalizedTime counts finished loops, and subtracting the floor leaves the
    // place within the current one: 3.2 with an offset of 0.1 gives 0.3. A cycle below Half yields
    // +forwardAmount, the rest -forwardAmount, and a hero standing still gets 0.
    const float t = anim->GetCurrentAnimatorStateInfo(BaseLayer).normalizedTime + advancedSettings.runCycleLegOffset;
    const float cycle = t - std::floor(t);
    anim->SetFloat(hash.JumpLeg, (cycle < Half ? 1.0f : -1.0f) * forwardAmount);
  }
  anim->SetBool(hash.Strafe, attack.Aim);
  anim->SetFloat(hash.StrafeDir, strafeAmount);
  anim->SetBool(hash.Sprint, input.sprint);
  // Each trigger cancels its opposite, so a stale one cannot fire later. If reset and die arrive
  // in the same step, the die block runs last: Reset is withdrawn and Die stays.
  if (input.reset) {
    anim->SetTrigger(hash.Reset);
    anim->ResetTrigger(hash.Die);
  }
  if (input.die) {
    anim->SetTrigger(hash.Die);
    anim->ResetTrigger(hash.Reset);
  }
  // VaultCheck raises this together with the hash of the low or medium clip. Clearing it here
  // makes one vault fire one trigger.
  if (climbTrigger) {
    anim->SetTrigger(climbTriggerHash);
    climbTrigger = false;
  }
  const bool moving = engine::math::SqrMagnitude(input.camMove) > 0;
  // The multiplier can speed playback up but not slow it down: 1.5 is used as it is while moving
  // on the ground, 0.8 becomes 1. Outside ground movement the clips play at normal speed.
  anim->speed = animSpeedMultiplier >= 1 && moving && animOnGround && !isSuperFlying ? animSpeedMultiplier : 1.0f;

  // These two defaults must precede UpdateMelee, which overrides both when the blow turns out to
  // be a ground smash. That also limits DoSmash to the steps in which the smash is still wanted.
  useIkLook = true;
  anim->SetBool(hash.DoSmash, false);
  UpdateMelee(attack);

  // Forward movement has a dead zone of 0.1 either way, strafing has none: a forward amount of
  // 0.05 alone does not count as moving, a strafe of 0.05 does.
  anim->SetBool(hash.IsMoving, strafeAmount != 0 || forwardAmount > 0.1f || forwardAmount < -0.1f);
  anim->SetBool(hash.NearWall, hasWall);
  anim->SetBool(hash.IsOnWater, swimming && !IsDrowningTransformer());
  anim->SetBool(hash.Flying, ropeState == RopeShootState::FlyStarting || ropeState == RopeShootState::Flying);
  anim->SetBool(hash.UseSuperheroLandings, useSuperheroLandings);
  anim->SetBool(hash.Gliding, gliding);
  anim->SetBool(hash.IsFlying, isSuperFlying);
  if (human && human->IsTransformer)
    anim->SetFloat(hash.GroundedSpeedMultiplier,
                   human->IsDrowning ? advancedSettings.UnderWaterSpeedMult : advancedSettings.DefaultSpeedMult);

  anim->SetInteger(hash.RangedWeaponType, attack.RangedWeaponType);
  anim->SetBool(hash.RangedWeaponShoot, attack.RangedAttackState == RangedAttackState::Shoot);
  anim->SetBool(hash.RangedWeaponRecharge, attack.RangedAttackState == RangedAttackState::Recharge);
}

// Expects a live animator, which UpdateAnimator has checked. With no attack under way it winds the
// last blow down; otherwise it chooses between an ordinary blow and a ground smash.
void AnimationController::UpdateMelee(const AttackState& attack) {
  Animator* anim = mainAnimator.Get();
  if (attack.MeleeAttackState == MeleeAttackState::None) {
    // The first step after an ordinary blow just lowers DoMelee; the crosshair comes back one step
    // later. A smash does not set meleePerformed, so unless a blow came before it the crosshair
    // returns at once.
    if (meleePerformed) {
      anim->SetBool(hash.DoMelee, false);
      meleePerformed = false;
    } else if (isPlayer) {
      HideCrosshair(false);
    }
    anim->SetInteger(hash.MeleeWeaponType, attack.MeleeWeaponType);
    return;
  }
  // The crosshair is the hero's: somebody else's swing leaves it alone.
  if (isPlayer) HideCrosshair(true);
  // Without a smash prefab each blow is an ordinary one and no ray is cast.
  bool normalMelee = !smashPrefab;
  if (!normalMelee) {
    // Someone standing in front takes the blow; with nobody there the fist goes into the ground.
    const float raise = human ? engine::math::Magnitude(human->NpcShootVectorOffset) : 0.0f;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(transform()->position() + transform()->up() * raise, transform()->forward(), hit,
                                 SmashProbeLength)) {
      engine::SceneObject* o = hit.collider->gameObject();
      // Just these two tags turn the smash into a blow. A wall or any other object in reach still
      // leads to a smash.
      normalMelee = o->CompareTag("Player") || o->CompareTag("Robot");
    }
  }
  if (normalMelee) {
    anim->SetBool(hash.DoMelee, true);
    anim->SetFloat(hash.MeleeWeaponAttackSpeed, meleeWeaponAttackSpeedMultipler);
    // The enum's number goes straight to the animator, so reordering MeleeAttackState would select
    // other clips.
    anim->SetInteger(hash.Melee, static_cast<int>(attack.MeleeAttackState));
    anim->SetInteger(hash.MeleeWeaponType, attack.MeleeWeaponType);
    meleePerformed = true;
  } else {
    // Look-at is switched off for the smash, so OnAnimatorIK does not bend the head and body
    // towards the aim point while the clip strikes the ground.
    useIkLook = false;
    anim->SetBool(hash.DoMelee, false);
    anim->SetBool(hash.DoSmash, true);
  }
}

// Relies on useIkLook as UpdateAnimator left it. The layer argument is ignored, so the same
// look-at is set for whichever layer calls.
void AnimationController::OnAnimatorIK(int) {
  Animator* anim = mainAnimator.Get();
  if (!anim || !useIkLook || !input.AttackState) return;
  const AttackState& attack = *input.AttackState;
  const bool aiming = attack.Aim || attack.CanAttack;
  const LookAtWeights& w =
      aiming ? (isSuperFlying ? advancedSettings.FlyAimlookAtWeights : advancedSettings.AimlookAtWeights)
             : advancedSettings.IdlelookAtWeights;
  // Guns bring their own aim offset; bare hands look straight at the point.
  engine::Vector2 offset(0, 0);
  if (aiming && human)
    if (::WeaponController* weapons = human->GetWeaponController())
      if (const Weapon* w = weapons->CurrentWeapon()) offset = w->AimOffset;
  // With no target the last lookPos stays in force, so the head keeps facing that point in the
  // world.
  if (engine::Transform* target = LookTarget()) lookPos = target->position();
  const float d = engine::math::Distance(transform()->position(), lookPos);
  // Scaling by distance makes the weapon's offset a constant angle: an offset of 0.02 shifts the
  // point by 0.2 at distance 10 and by 1 at distance 50.
  const Vector3 p = lookPos + transform()->right() * (offset.x * d) + transform()->up() * (offset.y * d);
  anim->SetLookAtWeight(w.weight, w.bodyWeight, w.headWeight, w.eyesWeight, w.clampWeight);
  anim->SetLookAtPosition(p);
}

// ---------------------------------------------------------------- vehicle hooks

void AnimationController::GetInOutVehicle(VehicleType vehicleType, bool isGettingIn, bool force, bool isLeft, bool jump,
                                          bool jumpInAir) {
  Animator* anim = mainAnimator.Get();
  if (!anim) return;
  anim->SetInteger(hash.VehicleType, static_cast<int>(vehicleType));
  anim->SetBool(hash.CharacterLeftFromVehicle, isLeft);
  anim->SetBool(hash.JumpOut, jump);
  if (isGettingIn) {
    anim->SetTrigger(hash.GetIn);
    anim->SetBool(hash.ForceGet, force);
  } else {
    anim->SetTrigger(hash.GetOut);
    // A jump leaves ForceGet at its earlier value. A jump in mid-air also clears OnGround right
    // away, without waiting for the next UpdateAnimator.
    if (!jump)
      anim->SetBool(hash.ForceGet, force);
    else if (jumpInAir)
      anim->SetBool(hash.OnGround, false);
  }
  const float length = anim->GetCurrentClipLength(BaseLayer);
  // A clip length of zero falls back to one frame, so the exit is still finished by a later call
  // and not within this one.
  const float delay = length > 0 ? length * ExitTimeMultipler : FrameTime();
  // Only leaving raises the flag and schedules ExitAnimEnd, which ignores calls made while the
  // flag is down. With an inactive animator object neither happens.
  if (!isGettingIn && anim->gameObject()->activeInHierarchy()) {
    isGetinOutState = true;
    ExitAnimEndDelay(delay);
  }
}

// Lighter than GetInOutVehicle: it sets no exit state and schedules nothing.
void AnimationController::SetGetInTrigger(VehicleType vehicleType) {
  Animator* anim = mainAnimator.Get();
  if (!anim) return;
  anim->SetTrigger(hash.GetIn);
  anim->SetInteger(hash.VehicleType, static_cast<int>(vehicleType));
}

// Placing someone straight into a seat also raises isGetinOutState, so the delayed ExitAnimEnd is
// accepted once the scaled clip time has passed.
void AnimationController::StartInCar(VehicleType vehicleType, bool force, bool driverDead) {
  Animator* anim = mainAnimator.Get();
  if (!anim) return;
  anim->SetInteger(hash.VehicleType, static_cast<int>(vehicleType));
  anim->SetBool(hash.ForceGet, force);
  anim->SetBool(hash.DeadInCar, driverDead);
  anim->SetTrigger(hash.StartInCar);
  isGetinOutState = true;
  ExitAnimEndDelay(anim->GetCurrentClipLength(BaseLayer) * ExitTimeMultipler);
}

// The flag is inverted: on = true hides the object and false shows it again. A null object is
// ignored.
void AnimationController::NotAnimatedGetInOutVehicle(bool on, engine::SceneObject* hidedObject) {
  if (hidedObject) hidedObject->SetActive(!on);
}

// Does nothing while an exit is already under way, so a repeated event, or one that follows
// GetInOutVehicle, does not disable human.
void AnimationController::ExitAnimStart() {
  if (isGetinOutState) return;
  if (human && isPlayer) human->SetEnabled(false);
  isGetinOutState = true;
}

// Gives control back to the player after a vehicle. The flag is lowered at the end, so when both
// the delayed call and a clip event arrive, the second one finds nothing to do.
void AnimationController::ExitAnimEnd() {
  if (!isGetinOutState || !isPlayer || !human) return;
  human->SetEnabled(true);
  if (coll) coll->SetEnabled(true);
  // A transformer keeps its parent; other heroes are detached, so that they no longer move with
  // the vehicle.
  if (!human->IsTransformer) transform()->SetParent(nullptr);
  // Keeping the yaw alone stands the hero upright after a tilted vehicle: (20, 90, 10) becomes (0,
  // 90, 0).
  const float yaw = engine::math::EulerAngles(transform()->rotation()).y;
  transform()->SetRotation(engine::math::Euler(0, yaw, 0));
  isGetinOutState = false;
}

// The method is looked up by its name, so renaming ExitAnimEnd means changing this string too.
void AnimationController::ExitAnimEndDelay(float delay) { engine::Invoke(this, "ExitAnimEnd", delay); }

// ---------------------------------------------------------------- animation events

void AnimationController::Smash() {
  engine::SceneObject* prefab = smashPrefab.Get();
  if (!prefab) return;
  const engine::Transform* t = transform();
  // smashOffset is measured along the hero's own axes, so the blast keeps its place relative to
  // him whichever way he faces.
  const Vector3 at =
      t->position() + t->right() * smashOffset.x + t->up() * smashOffset.y + t->forward() * smashOffset.z;
  engine::SceneObject* blast = PoolManager::Instance()->GetFromPool(prefab, at, t->rotation());
  auto* explosion = blast ? blast->GetComponent<Explosion>() : nullptr;
  // An object without an Explosion could never act as a blast, so it goes back to the pool and
  // does not stay in the scene.
  if (!explosion) {
    engine::log::Error("AnimationController: the smash template {} has no Explosion", prefab->name);
    PoolManager::Instance()->ReturnToPool(blast);
    return;
  }
  // The hero's own colliders would otherwise stand between him and his blast.
  engine::SceneObject* ignored[] = {gameObject()};
  explosion->Init(human.Get(), ignored);
}

void AnimationController::StartTweak() { tweakStart = true; }
