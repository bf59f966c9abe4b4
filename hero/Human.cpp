/*
 * Runs a humanoid's body: attacks go to the weapon controller, movement drives step sounds and
 * swimming height, and hard impacts, sudden speed or death swap the character for a ragdoll. The
 * fixed step drives the slow speed check and refreshes the water flag that footsteps, collisions
 * and death read. The ReplaceOnRagdoll overloads end in the one that picks a body, copies the
 * pose, switches the character off and sets up camera and wake-up helper. currentRagdoll marks the
 * body in use until ClearCurrentRagdoll lets it go. Awake has to come before the first fixed step,
 * because it creates the slow updater.
 */
#include "hero/Human.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "combat/HitEntityRegistry.h"
#include "combat/MeleeWeapon.h"
#include "combat/RangedWeapon.h"
#include "combat/WeaponController.h"
#include "core/PoolManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/render/BodySlot.h"
#include "engine/render/ParticleSystem.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/RagdollWakeUper.h"
#include "hero/SurfaceSensor.h"
#include "player/death/PlayerDieManager.h"

using engine::Vector3;

// The strings are the names the members are registered under, odd spellings included. They do not
// follow a rename of the C++ member.
ENGINE_REFLECT(Human, HitEntity) {
  t.Field("AudioSource", &Human::AudioSource);
  t.Field("footsteps", &Human::footsteps);
  t.Field("SwimSplashes", &Human::SwimSplashes);
  t.Field("IsSwiming", &Human::IsSwiming);
  t.Field("IsDrowning", &Human::IsDrowning);
  t.Field("SwimOffset", &Human::SwimOffset);
  t.Field("SwimLerpMult", &Human::SwimLerpMult);
  t.Field("DamagePerDrow", &Human::DamagePerDrow);
  t.Field("WaterEffect", &Human::WaterEffect);
  t.Field("Ragdoll", &Human::Ragdoll);
  t.Field("RagdollWakeUper", &Human::RagdollWakeUper);
  t.Field("DestroyTime", &Human::DestroyTime);
  t.Field("LayerNumber", &Human::LayerNumber);
  t.Field("rootModel", &Human::rootModel);
  t.Field("IsTransformer", &Human::IsTransformer);
  t.Field("OnCollisionKnockingTreshold", &Human::OnCollisionKnockingTreshold);
  t.Field("DestroyRagdollTime", &Human::DestroyRagdollTime);
  t.Method("Footsteps", &Human::Footsteps);
  t.Method("Swim", &Human::Swim);
  t.Method("VelocityCheck", &Human::VelocityCheck);
  t.Method("ClearCurrentRagdoll", &Human::ClearCurrentRagdoll);
}

// The due time works as a ticket. A death at 10 s with a DestroyTime of 5 waits for 15; if the
// body was cleared meanwhile (time set to 0) or a later death set 22, the comparison fails and the
// newer state is left alone. The character is looked up after the wait, since it may be gone by
// then.
engine::Routine Human::ClearRagdollWhenDue(engine::Ref<Human> human, float delay, float due) {
  co_await engine::WaitForSeconds(delay);
  Human* h = human.Get();
  if (h && h->DestroyRagdollTime == due) {
    h->ClearCurrentRagdoll();
    h->DestroyRagdollTime = 0;
  }
}

// ---------------------------------------------------------------- set-up

void Human::Awake() {
  HitEntity::Awake();
  slowUpdateProc.emplace([this] { SlowUpdate(); }, SpeedCheckPeriod);
  lastPosition = transform()->position();
  if (chatacterLayerNumber == -1) chatacterLayerNumber = engine::Layers::NameToLayer("Character");
  if (bigDynamicLayerNumber == -1) bigDynamicLayerNumber = engine::Layers::NameToLayer("BigDynamic");
  if (engine::SceneObject* wakeUper = RagdollWakeUper.Get())
    PoolManager::Instance()->InitPoolingPrefab(wakeUper, WakeUperPoolCount);
}

void Human::Initialization(bool setUpHealth) {
  HitEntity::Initialization(setUpHealth);
  // A model that was set beforehand is kept. Otherwise the object's own animator is passed over
  // and, as the loop does not stop at a match, the last other animator in the list gives the root
  // model.
  if (!rootModel) {
    engine::Animator* own = GetComponent<engine::Animator>();
    std::vector<engine::Animator*> animators;
    GetComponentsInChildren<engine::Animator>(animators, true);
    for (engine::Animator* a : animators)
      if (a != own) rootModel = a->gameObject();
  }
  ScriptsInitialization();
  AudioInitialize();
}

void Human::InitializationWithoutHPAndAnimator() { ScriptsInitialization(); }

void Human::ScriptsInitialization() {
  animController = GetComponent<AnimationController>();
  weaponController = GetComponent<::WeaponController>();
}

void Human::AudioInitialize() {
  if (!AudioSource) AudioSource = GetComponent<engine::AudioSource>();
  if (!AudioSource) AudioSource = gameObject()->AddComponent<engine::AudioSource>();
}

void Human::Init() {
  Health.Setup();
  HitEntity::Initialization(false);
}

void Human::DeInit() { ClearCurrentRagdoll(); }

void Human::OnEnable() {
  // The character may be switched on far from where it was switched off. Measuring from here, and
  // holding the check back for CheckSpeedTime, keeps that jump from knocking him down.
  checkSpeedTimer = CheckSpeedTime;
  lastPosition = transform()->position();
  if (!animController) animController = GetComponent<AnimationController>();
}

void Human::FixedUpdate() {
  slowUpdateProc->ProceedOnFixedUpdate();
  // Without a controller or a sensor the flag keeps its last value.
  if (AnimationController* ac = animController.Get())
    if (SurfaceSensor* sensor = ac->GetSurfaceSensor()) IsInWater = sensor->InWater();
  // Serves a character that is active again before its old body is due. Zeroing the time also
  // makes the waiting routine's comparison fail, so the body is not cleared twice.
  if (DestroyRagdollTime > 0 && engine::Time::time() >= DestroyRagdollTime) {
    ClearCurrentRagdoll();
    DestroyRagdollTime = 0;
  }
}

// Looked up on first use and kept. The result is null on an object without a rigidbody, so callers
// have to check it.
engine::Rigidbody* Human::MainRigidbody() {
  if (!mainRigidbody) mainRigidbody = GetComponent<engine::Rigidbody>();
  return mainRigidbody.Get();
}

// ---------------------------------------------------------------- damage

void Human::OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
                  const engine::Vector3& hitVector, float defenceReduction) {
  HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
  // Drowning and collisions pass no owner, so they hurt without raising an alarm.
  if (!owner) return;
  if (HitEntityRegistry* registry = HitEntityRegistry::Installed())
    registry->OverallAlarm(owner, this, transform()->position(), AlarmShoutRange);
}

void Human::Drowning(float, float drowningDamageMult) {
  if (Dead) return;
  const Vector3 zero(0);
  // DamagePerDrow is a rate per second: at 10, with a multiplier of 1 and a frame of 0.02 s, one
  // call deals 0.2. It has to be called each frame while he drowns.
  OnHit(DamageType::Water, nullptr, DamagePerDrow * drowningDamageMult * engine::Time::deltaTime(), zero, zero, 0);
}

void Human::OnDie() {
  HitEntity::OnDie();
  // A pooled copy parked in its pool is not a character that died in play.
  if (gameObject()->GetComponentInParent<PoolManager>()) return;
  OnDieSpecific();
}

void Human::OnDieSpecific() {
  // A character who dies while already knocked down keeps the body that is lying there. The swap
  // comes before the return to the pool because it copies position, pose and parent from this
  // object.
  if (!currentRagdoll) ReplaceOnRagdoll(false, IsInWater);
  PoolManager::Instance()->ReturnToPool(gameObject());
}

AttackState& Human::UpdateAttackState(bool attack) {
  // The record is a member handed out by reference, so each call overwrites what earlier callers
  // still hold. Starting from defaults keeps the last weapon's values out of it.
  attackState = AttackState{};
  ::WeaponController* weapons = GetWeaponController();
  Weapon* weapon = weapons ? weapons->CurrentWeapon() : nullptr;
  auto* ranged = dynamic_cast<RangedWeapon*>(weapon);
  // Filled in even when not attacking, so the reader knows which gun is carried. The melee type is
  // set only during an attack.
  if (ranged) attackState.RangedWeaponType = static_cast<int>(ranged->RangedWeaponType);
  if (!attack) return attackState;
  if (ranged) {
    attackState.Aim = true;
    attackState.RangedAttackState = ranged->GetRangedAttackState();
    // Aim stays on in every state of the gun, while firing is allowed in Shoot alone.
    attackState.CanAttack = attackState.RangedAttackState == RangedAttackState::Shoot;
  } else if (auto* melee = dynamic_cast<MeleeWeapon*>(weapon)) {
    attackState.MeleeWeaponType = static_cast<int>(melee->MeleeType);
    // A weapon cooling down keeps the character in his aiming stance without a new swing: Aim
    // becomes true below and CanAttack stays false.
    if (melee->IsOnCooldown()) {
      attackState.MeleeAttackState = MeleeAttackState::Idle;
    } else {
      attackState.MeleeAttackState = static_cast<MeleeAttackState>(melee->GetMeleeAttackState());
      // Nothing to swing: the character does not even raise his fists.
      if (attackState.MeleeAttackState == MeleeAttackState::None ||
          attackState.MeleeAttackState == MeleeAttackState::Idle)
        return attackState;
      attackState.CanAttack = true;
    }
    attackState.Aim = true;
  }
  return attackState;
}

// ---------------------------------------------------------------- weapons

::WeaponController* Human::GetWeaponController() {
  if (!weaponController) weaponController = GetComponent<::WeaponController>();
  return weaponController.Get();
}

WeaponArchetype Human::GetWeaponType() {
  ::WeaponController* weapons = GetWeaponController();
  if (!weapons) return WeaponArchetype::Melee;
  Weapon* w = weapons->CurrentWeapon();
  return w ? w->Archetype : WeaponArchetype::Melee;
}

::RangedWeaponType Human::GetRangedWeaponType() {
  ::WeaponController* weapons = GetWeaponController();
  auto* ranged = weapons ? dynamic_cast<RangedWeapon*>(weapons->CurrentWeapon()) : nullptr;
  return ranged ? ranged->RangedWeaponType : ::RangedWeaponType::None;
}

bool Human::ChangeTypeOfWeapon(WeaponArchetype archetype) {
  ::WeaponController* weapons = GetWeaponController();
  return weapons && weapons->ActivateWeaponByType(archetype);
}

bool Human::CheckWeaponAmmoExist() {
  ::WeaponController* weapons = GetWeaponController();
  auto* ranged = weapons ? dynamic_cast<RangedWeapon*>(weapons->CurrentWeapon()) : nullptr;
  // Melee weapons, empty hands and a missing controller all count as having ammunition.
  return !(ranged && ranged->AmmoCount() <= 0);
}

void Human::CheckReloadOnWakeUp() {
  if (::WeaponController* weapons = GetWeaponController()) weapons->CheckReloadOnWakeUp();
}

void Human::Aim(bool status) {
  if (::WeaponController* weapons = GetWeaponController()) {
    if (status)
      weapons->Aim();
    else
      weapons->Hold();
  }
}

void Human::Attack() {
  if (::WeaponController* weapons = GetWeaponController()) weapons->Attack();
}

void Human::Attack(HitEntity* target) {
  if (::WeaponController* weapons = GetWeaponController()) weapons->Attack(target);
}

void Human::Attack(const Vector3& direction) {
  if (::WeaponController* weapons = GetWeaponController()) weapons->Attack(direction);
}

// ---------------------------------------------------------------- body

void Human::Footsteps() {
  AnimationController* ac = animController.Get();
  engine::AudioSource* source = AudioSource.Get();
  if (!ac || !source || footsteps.empty()) return;
  SurfaceSensor* sensor = ac->GetSurfaceSensor();
  if (!sensor || !(sensor->AboveGround() || sensor->InWater())) return;
  // Turns the stronger input into a pace for the steps. Full input 1 gives 2, so a 0.5 s clip is
  // followed by the next step after 0.25 s. Input 0.25 gives 0.5, which is divided by 4 to 0.125,
  // so the same clip takes 4 s. Input 0.1 ends at 0.05 and makes no sound.
  float a = 2 * std::max(std::abs(ac->GetForwardAmount()), std::abs(ac->GetStrafeAmount()));
  if (a <= 0.6f) a /= lowInputMultiplier;
  if (a <= 0.1f) return;
  // The first step starts the source's own clip. Later steps are one-shots over it, so the length
  // of this clip goes on setting the pace.
  if (!source->isPlaying()) {
    source->clip = footsteps[static_cast<size_t>(footstepIndex) % footsteps.size()];
    timeToClipEnd = source->clip ? source->clip->length() : 0;
    source->Play();
    return;
  }
  timeToClipEnd -= a * engine::Time::deltaTime();
  if (timeToClipEnd > 0) return;
  // Both indices move on together and wrap at their own list's end. With no splashes the second
  // stays at 0 and is not used: the ordinary footstep then sounds in water too.
  footstepIndex = footstepIndex + 1 >= static_cast<int>(footsteps.size()) ? 0 : footstepIndex + 1;
  SplashIndex = SplashIndex + 1 >= static_cast<int>(SwimSplashes.size()) ? 0 : SplashIndex + 1;
  timeToClipEnd = source->clip ? source->clip->length() : 0;
  if (IsInWater && !SwimSplashes.empty())
    source->PlayOneShot(SwimSplashes[static_cast<size_t>(SplashIndex)], 1);
  else
    source->PlayOneShot(footsteps[static_cast<size_t>(footstepIndex)], 1);
}

void Human::Swim() {
  AnimationController* ac = animController.Get();
  SurfaceSensor* sensor = ac ? ac->GetSurfaceSensor() : nullptr;
  if (!sensor) return;
  // Changes the height alone. With SwimLerpMult at 5 and a step of 0.02 s, a tenth of the
  // remaining distance is covered per call, so he eases towards the level; a SwimOffset of -1.6
  // holds his origin 1.6 below the surface.
  const Vector3 p = transform()->position();
  const Vector3 target(p.x, sensor->CurrWaterSurfaceHeight() + SwimOffset, p.z);
  const Vector3 to = engine::math::Lerp(p, target, SwimLerpMult * engine::Time::deltaTime());
  if (engine::Rigidbody* rb = MainRigidbody())
    rb->SetPosition(to);
  else
    transform()->SetPosition(to);
  // Nothing but bare hands in the water.
  if (::WeaponController* weapons = GetWeaponController()) {
    // Checking the name first avoids activating the fists again on each call while they are
    // already in hand.
    const Weapon* w = weapons->CurrentWeapon();
    if (w && w->gameObject()->name != ::WeaponController::FistsName) weapons->ActivateFists();
  }
}

void Human::OnCollisionEnter(const engine::Collision& collision) {
  // Without a wake-up helper prefab, or in water, collisions neither knock down nor hurt.
  if (!RagdollWakeUper || IsInWater || collision.contacts.empty()) return;
  const engine::ContactPoint& contact = collision.contacts.front();
  // Only the part of the speed along the contact normal counts, so a glancing touch is weak.
  // Closing at 4 straight on gives 4, below the default threshold of 10; the same hit from a
  // BigDynamic object on anyone but the current hero gives 12 and knocks him down.
  float v = engine::math::Dot(collision.relativeVelocity, contact.normal);
  if (collision.gameObject && bigDynamicLayerNumber >= 0 && collision.gameObject->layer() == bigDynamicLayerNumber &&
      !IsCurrentHero())
    v *= OnBigDynamicCollisionForceCounter;
  const Vector3 rel = collision.relativeVelocity;
  // The length is checked first because a zero vector has no direction to normalize. This factor
  // multiplies with the one above, so both together make 6.
  if (engine::math::SqrMagnitude(rel) > 0 &&
      engine::math::Dot(transform()->forward(), engine::math::Normalize(rel)) > BackHitDot)
    v *= OnBackCollisionRelativeForceCouter;
  if (std::abs(v) < OnCollisionKnockingTreshold) return;
  // The impact's direction only tells which way the normal points: the damage is its size.
  OnHit(DamageType::Collision, nullptr, std::abs(v), contact.point, engine::math::Normalize(contact.normal), 0);
  // Comes after the damage: if that hit has killed him, Dead is set and no second, wakeable fall
  // follows. Invulnerability to knock-downs stops the fall but not the damage already dealt.
  OnCollisionSpecific();
}

void Human::OnCollisionSpecific() {
  if (!Dead && !rdCollInvul) ReplaceOnRagdoll(true, false);
}

void Human::SlowUpdate() { VelocityCheck(); }

void Human::VelocityCheck() {
  const Vector3 p = transform()->position();
  const float dt = slowUpdateProc ? slowUpdateProc->DeltaTime() : SpeedCheckPeriod;
  // Height is left out, so a straight drop does not count as speed. Moving 25 units sideways in a
  // 1 s period gives 25, above the limit of 22. A zero time step gives speed 0 instead of a
  // division by zero.
  const float dx = p.x - lastPosition.x, dz = p.z - lastPosition.z;
  const float speed = dt > 0 ? std::sqrt(dx * dx + dz * dz) / dt : 0;
  // Stored before the early return, so the first check after the grace period covers one period
  // and not the whole wait.
  lastPosition = p;
  if (checkSpeedTimer > 0) {
    checkSpeedTimer -= dt;
    return;
  }
  if (speed > MinVelocityToFall && !rdCollInvul && !Dead) ReplaceOnRagdoll(true, false);
}

void Human::SkipVelocityCheck() { lastPosition = transform()->position(); }

// ---------------------------------------------------------------- knock-down invulnerability

void Human::SetRDCollInvul(bool on) {
  // Requests are counted so that overlapping ones do not cancel each other: on, on, off leaves 1
  // and he stays invulnerable. Each on needs its own off; a surplus off stops at 0.
  rdCollInvulCount = on ? rdCollInvulCount + 1 : std::max(rdCollInvulCount - 1, 0);
  rdCollInvul = rdCollInvulCount > 0;
}

void Human::SetRDExpInvul(bool on) {
  rdExpInvulCount = on ? rdExpInvulCount + 1 : std::max(rdExpInvulCount - 1, 0);
  rdExpInvul = rdExpInvulCount > 0;
}

void Human::SetRDFullInvul(bool on) {
  // Adds to or takes from both counters, so it mixes with the single setters as long as the calls
  // pair up.
  SetRDCollInvul(on);
  SetRDExpInvul(on);
}

// ---------------------------------------------------------------- ragdolls

engine::Transform* Human::GetHipsTransform(engine::Transform* model) {
  return model ? model->Find("metarig/hips") : nullptr;
}

engine::Transform* Human::GetRagdollHips() const {
  engine::SceneObject* r = currentRagdoll.Get();
  return r ? GetHipsTransform(r->transform()) : nullptr;
}

engine::Transform* Human::GetHips() {
  // Found once and then kept, so the bone belongs to the root model of the first successful call.
  // Null until a model with that bone is there.
  if (!hips && rootModel)
    if (engine::Transform* h = GetHipsTransform(rootModel->transform())) hips = h->gameObject();
  return hips ? hips->transform() : nullptr;
}

engine::Transform* Human::GetMetarig() {
  if (!metarig && rootModel)
    if (engine::Transform* m = rootModel->transform()->Find("metarig")) metarig = m->gameObject();
  return metarig ? metarig->transform() : nullptr;
}

engine::SceneObject* Human::OrdinaryRagdoll() {
  // One copy per character, made on the first knock-down and reused after.
  if (!ordinaryRagdoll && Ragdoll) {
    engine::SceneObject* copy = engine::Instantiate(Ragdoll.Get());
    // Switched off at once, so the copy stays out of the scene until a knock-down has placed it.
    copy->SetActive(false);
    ordinaryRagdoll = copy;
  }
  return ordinaryRagdoll.Get();
}

void Human::ReplaceOnRagdoll(bool canWakeUp, bool isDrowning) {
  // A transformer only falls apart for good, and never while it is a car.
  if (IsTransformer && canWakeUp) return;
  engine::SceneObject* ragdoll = nullptr;
  ReplaceOnRagdoll(canWakeUp, ragdoll, isDrowning);
}

void Human::ReplaceOnRagdoll(bool canWakeUp, const Vector3& forceVector, bool isDrowning) {
  if (IsTransformer && canWakeUp) return;
  engine::SceneObject* ragdoll = nullptr;
  ReplaceOnRagdoll(canWakeUp, ragdoll, isDrowning);
  // No body was found and the character is still standing, so there is nothing to push.
  if (!ragdoll) return;
  // The push goes to the hips, sought directly under the ragdoll first and then under its metarig.
  // It is added after the swap, when the body is active and its starting velocities are set.
  engine::Transform* h = ragdoll->transform()->Find("hips");
  if (!h) h = GetHipsTransform(ragdoll->transform());
  if (h)
    if (auto* rb = h->gameObject()->GetComponent<engine::Rigidbody>())
      rb->AddForce(forceVector, engine::ForceMode::Impulse);
}

void Human::ReplaceOnRagdoll(bool canWakeUp, engine::SceneObject*& initRagdoll, bool isDrowning) {
  (void)isDrowning;
  // Stays null if no body can be found; the character then remains active and unchanged.
  initRagdoll = nullptr;
  // A body that will not get up takes the look of what killed it (burnt, frozen...).
  if (!canWakeUp && !IsTransformer && !currentRagdoll)
    if (PlayerDieManager* deaths = PlayerDieManager::Instance())
      specificRagdoll_ = deaths->GetSpecificRagdoll(LastDamageType);
  // A body already in use comes first, then the specific one from the pool, and last the
  // character's own copy.
  engine::SceneObject* ragdoll = currentRagdoll.Get();
  if (!ragdoll && specificRagdoll_) {
    ragdoll = PoolManager::Instance()->GetFromPool(specificRagdoll_.Get());
  }
  if (!ragdoll) ragdoll = OrdinaryRagdoll();
  if (!ragdoll) {
    engine::log::Error("{} has no ragdoll to fall into", gameObject()->name);
    return;
  }
  currentRagdoll = ragdoll;
  ragdoll->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());

  // The cap bounds the starting speed: damage 10 scales the hit vector by 10 / 5 = 2, damage 100
  // is cut to 35 and scales it by 7. It has to be worked out before the pose is copied, because
  // CopyTransformRecurse gives this velocity to the bones.
  LastDamage = std::min(LastDamage, VelocityTreshold);
  velocityDamage = LastHitVector * (LastDamage / VelocityReduction);

  // Posed and dressed while switched off, so the body goes live in its finished pose.
  ragdoll->SetActive(false);
  if (engine::SceneObject* model = rootModel.Get()) {
    CopyTransformRecurse(model->transform(), ragdoll);
    // His own ragdoll falls in what he wears now; a body taking the look of
    // what killed it keeps that look.
    if (ragdoll == ordinaryRagdoll.Get()) engine::render::CopyDress(model, ragdoll);
  }
  ragdoll->SetActive(true);
  // Placed beside the character and not under him: he is switched off next, and a child would be
  // switched off with him.
  ragdoll->transform()->SetParent(transform()->parent());
  initRagdoll = ragdoll;
  gameObject()->SetActive(false);
  // Clears the old motion, so that he does not carry it on when he is switched on again.
  if (mainRigidbody) {
    mainRigidbody = GetComponent<engine::Rigidbody>();
    if (mainRigidbody) mainRigidbody->SetVelocity(Vector3(0));
  }
  if (AnimationController* ac = animController.Get()) ac->Reset();

  // The hero's own object is inactive now, so the camera follows the ragdoll's hips. Death changes
  // the camera mode, while a knock-down changes only the configuration of the current one.
  if (IsCurrentHero())
    if (auto* cameras = Game::Character::CameraManager::Instance()) {
      cameras->SetCameraTarget(GetRagdollHips());
      if (!canWakeUp)
        cameras->TrySetMode(Game::Character::Modes::Type::Dead, false);
      else if (auto* mode = cameras->GetCurrentCameraMode())
        mode->SetCameraConfigMode("Ragdoll");
    }

  ::RagdollWakeUper* wakeUper = nullptr;
  if (canWakeUp && RagdollWakeUper) {
    // A reused ragdoll may still carry the helper from an earlier fall. The pool is asked only if
    // there is none, and the new helper is then centred on the hips.
    wakeUper = ragdoll->GetComponentInChildren<::RagdollWakeUper>(true);
    if (!wakeUper) {
      wakeUper = PoolManager::Instance()->GetFromPool(RagdollWakeUper.Get())->GetComponent<::RagdollWakeUper>();
      if (engine::Transform* h = GetHipsTransform(ragdoll->transform())) {
        wakeUper->transform()->SetParent(h, false);
        wakeUper->transform()->SetLocalPosition(Vector3(0));
      }
    }
    // Runs for a reused helper as well, so that it works with the health, defence and faction he
    // has at this fall.
    if (wakeUper) wakeUper->Init(gameObject(), Health.Max, Health.Current, Defence, Faction);
  } else if (!canWakeUp && DestroyTime > 0) {
    // With a DestroyTime of 0 nothing is scheduled, and the body stays until something else clears
    // it.
    DestroyRagdollTime = static_cast<float>(engine::Time::time()) + DestroyTime;
    engine::StartRoutine(PoolManager::Instance(), ClearRagdollWhenDue(this, DestroyTime, DestroyRagdollTime));
  }
  // Subscribers get null when the body will not get up, so they must check before using the
  // helper.
  if (OnRagdoll.HasSubscribers()) OnRagdoll(wakeUper);
}

void Human::CopyTransformRecurse(engine::Transform* source, engine::SceneObject* ragdoll) {
  if (!source || !ragdoll) return;
  engine::Transform* dst = ragdoll->transform();
  // World poses are written from the parent down, because moving a parent afterwards would shift
  // the children already placed.
  dst->SetPositionAndRotation(source->position(), source->rotation());
  dst->SetLocalScale(source->localScale());
  ragdoll->SetLayer(LayerNumber);
  if (auto* rb = ragdoll->GetComponent<engine::Rigidbody>()) rb->SetVelocity(velocityDamage);
  // The ragdoll's own hierarchy leads the walk, matching by name among the direct children. A
  // ragdoll bone without a match is skipped with everything below it and keeps its local pose;
  // extra bones of the model are ignored.
  for (engine::Transform* child : dst->children())
    if (engine::Transform* match = source->Find(child->gameObject()->name))
      CopyTransformRecurse(match, child->gameObject());
}

void Human::ClearCurrentRagdoll() {
  engine::SceneObject* ragdoll = currentRagdoll.Get();
  if (!ragdoll) return;
  // A pooled body goes back, and forgetting its template lets the next knock-down use the ordinary
  // ragdoll. The character's own copy is just switched off, since OrdinaryRagdoll hands it out
  // again.
  if (specificRagdoll_ && ragdoll != ordinaryRagdoll.Get()) {
    PoolManager::Instance()->ReturnToPool(ragdoll);
    specificRagdoll_.Reset();
  } else {
    ragdoll->SetActive(false);
  }
  currentRagdoll.Reset();
}
