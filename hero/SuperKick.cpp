/*
 * Lets the hero kick whatever stands in the trigger in front of him. The trigger callbacks pick
 * one target, FixedUpdate checks ground and distance and runs the cooldown down, and Update shows
 * the button and accepts the press. The press only starts the animation, spends stamina and
 * schedules Kick, which looks at the target again when the delay is over. Kick then picks a
 * reaction by the components it finds and sends most of the pushes through Push. isInKickState
 * spans the time from the press to the end of the kick.
 */
#include "hero/SuperKick.h"

#include "combat/BodyPartDamageReciever.h"
#include "combat/RagdollGetUp.h"
#include "combat/WorldBodies.h"
#include "core/PointSoundManager.h"
#include "engine/anim/Animator.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/log/Log.h"
#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/Human.h"
#include "hero/Player.h"
#include "npc/RagdollStatus.h"

using engine::Vector3;
using Game::GlobalComponent::PointSoundManager;
using Game::GlobalComponent::TypeOfSound;

ENGINE_REFLECT(SuperKick, engine::Behaviour) {
  t.Field("SuperKickButton", &SuperKick::SuperKickButton);
  t.Field("KickableLayers", &SuperKick::KickableLayers);
  t.Field("TimeOffsetForAnimation", &SuperKick::TimeOffsetForAnimation);
  t.Field("kickDamage", &SuperKick::kickDamage);
  t.Field("HorizontalPushForce", &SuperKick::HorizontalPushForce);
  t.Field("VerticalPushForce", &SuperKick::VerticalPushForce);
  t.Field("IgnoreMass", &SuperKick::IgnoreMass);
  t.Field("staminaForKick", &SuperKick::staminaForKick);
  t.Field("multipliers", &SuperKick::multipliers);
  t.Field("lastTarget", &SuperKick::lastTarget);
  t.Field("hitPosition", &SuperKick::hitPosition);
  t.Field("distance", &SuperKick::distance);
  t.Field("currentMultipler", &SuperKick::currentMultipler);
  t.Field("kickTimer", &SuperKick::kickTimer);
  t.Field("isAbleToKick", &SuperKick::isAbleToKick);
  t.Field("isGrounded", &SuperKick::isGrounded);
  t.Field("isEnoughStamina", &SuperKick::isEnoughStamina);
  t.Field("isEnoughClose", &SuperKick::isEnoughClose);
  t.Method("Kick", &SuperKick::Kick);
  t.Method("Reset", &SuperKick::Reset);
}

// Both are looked up among the parents, so this object has to sit on or under the hero. Without a
// player KickConditions stays false and no kick can start.
void SuperKick::Start() {
  animationController = GetComponentInParent<AnimationController>();
  player = GetComponentInParent<::Player>();
}

void SuperKick::OnDisable() {
  // A kick cut short by the power's removal (or the hero's switch) must not
  // keep the vehicle entry refused.
  engine::CancelInvoke(this, "Kick");
  isInKickState = false;
}

// The first fitting object holds the slot until it is cleared; others in the trigger are ignored
// meanwhile. The position stored is the object's origin, not the contact point, and Kick refreshes
// it.
void SuperKick::OnTriggerStay(engine::Collider* other) {
  if (!other || lastTarget.Get()) return;
  engine::SceneObject* o = other->gameObject();
  if (!KickableLayers.Contains(o->layer())) return;
  isAbleToKick = true;
  lastTarget = o;
  hitPosition = o->transform()->position();
}

// Only the current target's exit counts. If it leaves between the press and the blow, Reset
// empties the slot, and the scheduled Kick finds nothing to hit unless another target was picked
// by then.
void SuperKick::OnTriggerExit(engine::Collider* other) {
  if (other && lastTarget.Get() == other->gameObject()) Reset();
}

void SuperKick::Reset() {
  lastTarget.Reset();
  isAbleToKick = false;
  isInKickState = false;
  if (engine::SceneObject* button = SuperKickButton.Get()) button->SetActive(false);
}

void SuperKick::FixedUpdate() {
  const Player* hero = player.Get();
  const AnimationController* controller = animationController.Get();
  isGrounded = controller && controller->AnimOnGround() && !(hero && hero->IsSwiming);
  if (engine::SceneObject* target = lastTarget.Get()) {
    // The distance is taken from the hero's own origin, since this object may sit at an offset
    // from him.
    const Vector3 from = hero ? hero->transform()->position() : transform()->position();
    distance = engine::math::Distance(target->transform()->position(), from);
    isEnoughClose = distance <= MaxKickDistance;
    if (!isEnoughClose) {
      // It must leave and enter the trigger again to be picked.
      lastTarget.Reset();
      isAbleToKick = false;
    }
  }
  // Runs on below zero while no kick is made; KickConditions needs it strictly negative, so a
  // timer at exactly 0 still blocks.
  kickTimer -= engine::Time::deltaTime();
}

bool SuperKick::KickConditions() const {
  const Player* hero = player.Get();
  return isAbleToKick && isGrounded && isEnoughStamina && isEnoughClose && hero && !hero->MoveToCar &&
         hero->isActiveAndEnabled() && kickTimer < 0;
}

void SuperKick::Update() {
  Player* hero = player.Get();
  // The button object and the key press depend on the same result, so the button shows only while
  // a press would be accepted.
  const bool can = KickConditions();
  if (engine::SceneObject* button = SuperKickButton.Get())
    if (button->activeSelf() != can) button->SetActive(can);
  if (can && engine::CrossPlatformInput::GetButtonDown(SuperKickAxisName)) {
    // The cooldown and the stamina cost fall due at the press, so a kick whose target gets away is
    // paid for too.
    kickTimer = KickCooldown;
    isInKickState = true;
    if (const AnimationController* controller = animationController.Get())
      if (engine::Animator* animator = controller->MainAnimator()) animator->SetTrigger("DoAbility");
    engine::Invoke(this, "Kick", TimeOffsetForAnimation);
    // The hero needs no test here: KickConditions was true, and it requires one.
    hero->Stats().stamina.SetAmount(-static_cast<float>(staminaForKick));
  }
  // Worked out after the press is handled, so KickConditions uses this value in the next frame.
  isEnoughStamina = hero && hero->Stats().stamina.Current >= static_cast<float>(staminaForKick);
}

Vector3 SuperKick::KickerForward() const {
  const Player* hero = player.Get();
  return hero ? hero->transform()->forward() : transform()->forward();
}

void SuperKick::PlaySound(int type) const {
  if (PointSoundManager* sounds = PointSoundManager::Instance())
    sounds->PlaySoundAtPoint(transform()->position(), static_cast<TypeOfSound>(type));
}

// Runs TimeOffsetForAnimation after the press and strikes whatever is the target at that moment.
// The branches go from the most specific kind of target to the plainest, and just the first match
// runs, so their order matters.
void SuperKick::Kick() {
  engine::SceneObject* target = lastTarget.Get();
  Player* hero = player.Get();
  if (!target || !hero) {
    isInKickState = false;
    return;
  }
  hitPosition = target->transform()->position();
  const Vector3 forward = KickerForward();
  // The kill is credited before any damage is dealt, so the mark is already in place when the hit
  // lands.
  if (auto* entity = target->GetComponent<HitEntity>(); entity && entity->DeadByDamage(kickDamage))
    entity->KilledByAbillity = WeaponNameList::SuperKick;

  auto* human = target->GetComponent<Human>();
  auto* bodyPart = target->GetComponent<BodyPartDamageReciever>();
  // A body part leads to its owner through RerouteEntity. When this cast succeeds that reference
  // is not null, so the npc branch uses it without a test.
  auto* npc = bodyPart ? dynamic_cast<NpcRagdollStatus*>(bodyPart->RerouteEntity.Get()) : nullptr;
  engine::Rigidbody* ownBody = target->GetComponent<engine::Rigidbody>();
  // Parents are searched only if the target has no body of its own, so a part with its own
  // rigidbody takes the ownBody branch even when it hangs under a vehicle.
  engine::Rigidbody* parentBody = ownBody ? nullptr : target->GetComponentInParent<engine::Rigidbody>();
  auto* prop = target->GetComponent<PhysicalProp>();

  if (human) {
    engine::SceneObject* ragdoll = nullptr;
    // The swap comes before the hit, and its first argument is true when the person would survive
    // the kick. If no ragdoll comes back there is nothing to push, but the damage and the sound
    // still follow.
    human->ReplaceOnRagdoll(!human->DeadByDamage(kickDamage), ragdoll, false);
    human->OnHit(DamageType::MeleeHit, hero, kickDamage, hitPosition, forward, 0);
    if (ragdoll) Push(ragdoll->GetComponentInChildren<engine::Rigidbody>(), multipliers.human);
    PlaySound(static_cast<int>(TypeOfSound::KickHumen));
  } else if (npc) {
    HitEntity* npcEntity = bodyPart->RerouteEntity.Get();
    npc->FightBack(hero);
    if (npcEntity->DeadByDamage(kickDamage)) npcEntity->KilledByAbillity = WeaponNameList::Ability;
    bodyPart->OnHit(DamageType::MeleeHit, hero, kickDamage, hitPosition, forward, 0);
    // The damage goes first, so the body that falls carries what is left of the health.
    if (npc->Ragdollable() && !npc->KnockedOutForGood()) {
      npc->ReplaceOnRagdoll(true);
      if (engine::Transform* hips = npc->GetRagdollHips())
        Push(hips->gameObject()->GetComponent<engine::Rigidbody>(), multipliers.human);
    }
    PlaySound(static_cast<int>(TypeOfSound::KickHumen));
  } else if (ownBody) {
    if (auto* bone = target->GetComponent<RagdollDamageReciever>()) {
      RagdollStatus* status = bone->RdStatus.Get();
      if (RagdollGetUp* getUp = status ? status->wakeUper() : nullptr)
        if (getUp->State() != RagdollState::Ragdolled) getUp->SetRagdollWakeUpStatus(false);
      // A ragdoll bone takes RagdollKickDamage instead of kickDamage and gets no Push from here.
      bone->OnHit(DamageType::MeleeHit, hero, RagdollKickDamage, hitPosition, forward, 0);
      PlaySound(static_cast<int>(TypeOfSound::KickHumen));
    } else {
      // Climbs from the target itself toward the root in search of a body on an object named
      // "hips". Kicking a foot below the hips thus pushes the hips, while a loose object without
      // such a parent is pushed directly. Both cases use the ragdoll multiplier.
      engine::Rigidbody* pushed = ownBody;
      for (engine::Transform* t = target->transform(); t; t = t->parent()) {
        engine::SceneObject* o = t->gameObject();
        auto* body = o->GetComponent<engine::Rigidbody>();
        if (!body || o->name != "hips") continue;
        if (auto* getUp = o->GetComponentInParent<RagdollGetUp>()) getUp->DeInitRagdoll(true, true, false, 0);
        PlaySound(static_cast<int>(TypeOfSound::KickHumen));
        pushed = body;
        break;
      }
      Push(pushed, multipliers.ragdoll);
    }
  } else if (parentBody) {
    engine::Rigidbody* body = parentBody;
    if (auto* vehicle = target->GetComponentInParent<VehicleBody>()) {
      // The vehicle's main body takes the push in place of the one found above the target, which
      // may belong to a mere part.
      if (engine::Rigidbody* main = vehicle->MainRigidbody()) body = main;
      if (vehicle->BodyKind() == VehicleBody::Kind::Car) {
        // Done before the push at the end of the branch, so the force meets wheels that are
        // already released.
        vehicle->ReleaseWheelBrakes();
        currentMultipler = multipliers.car;
      } else if (vehicle->BodyKind() == VehicleBody::Kind::Motorcycle) {
        vehicle->DropDummyRider(hero, body->gameObject()->transform()->up());
        currentMultipler = multipliers.motorcycle;
      }
    }
    PlaySound(static_cast<int>(TypeOfSound::KickCar));
    Push(body, currentMultipler);
  } else if (prop) {
    // The body is asked for only after the swap to the dynamic form, and a prop that still has
    // none is not pushed. This branch is reached only when neither the target nor its parents had
    // a rigidbody.
    prop->ReplaceOnDynamic(Vector3(0), Vector3(0));
    PlaySound(static_cast<int>(TypeOfSound::KickObj));
    if (engine::Rigidbody* body = prop->Body()) Push(body, multipliers.PDO);
  } else if (auto* entity = target->GetComponent<HitEntity>()) {
    // A bare hit entity (a dummy, a damage target) is struck like a person
    // who cannot fall.
    entity->OnHit(DamageType::MeleeHit, hero, kickDamage, hitPosition, forward, 0);
    PlaySound(static_cast<int>(TypeOfSound::KickHumen));
  }
  // Every kick ends here, pushed or not: a kick that left this set would keep
  // the hero out of vehicles for good.
  isInKickState = false;
}

// Pushes along the kicker's forward and up axes, whichever way the target faces. A null body is
// accepted and just ends the kick state.
void SuperKick::Push(engine::Rigidbody* body, float multiplier) {
  isInKickState = false;
  if (!body) return;
  const engine::Transform* kicker = player ? player->transform() : transform();
  const Vector3 up = kicker->up();
  // With IgnoreMass set the force is multiplied by the mass, which cancels it out, so heavy and
  // light bodies speed up alike. Otherwise the same force moves a heavy body less.
  const float mass = IgnoreMass ? body->mass : 1.0f;
  // With forces 10 forward and 5 up, mass 2 and multiplier 3, the result is 60 forward and 30 up.
  const Vector3 force = (kicker->forward() * HorizontalPushForce + up * VerticalPushForce) * mass * multiplier;
  // The force acts one unit above the kicker's origin along world up, not at the body's centre, so
  // it can also set the body spinning.
  body->AddForceAtPosition(force, kicker->position() + Vector3(0, 1, 0));
  body->AddTorque(-up);
}
