/*
 * Runs a knocked-down body as one damageable entity with receivers on its main bones. Init takes
 * over the health, defence and faction, then fits the receivers; each scales its hits and passes
 * them to the status, which reports to RagdollGetUp and the original entity. CheckWakeUpAbility
 * starts the routine that decides when the body lies still. DeInit undoes Init, so the body can be
 * set up again.
 */
#include "npc/RagdollStatus.h"

#include <algorithm>

#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/math/Vectors.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "npc/EntityManager.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerInteractionsManager.h"

ENGINE_REFLECT(RagdollStatus, HitEntity) {
  t.Field("BoneSource", &RagdollStatus::BoneSource);
  t.Field("WaterSensor", &RagdollStatus::WaterSensor);
  t.Field("canNotWakeUpSpeed", &RagdollStatus::canNotWakeUpSpeed);
}
ENGINE_REFLECT(RagdollDamageReciever, HitEntity) {
  t.Field("RdStatus", &RagdollDamageReciever::RdStatus);
  t.Field("RecieverSensor", &RagdollDamageReciever::RecieverSensor);
  t.Field("DamageMultiplier", &RagdollDamageReciever::DamageMultiplier);
}
ENGINE_REFLECT(ForceGetOutReset, engine::StateMachineBehaviour) { t.Field("reseted", &ForceGetOutReset::reseted); }

// Bones are matched by exact object name; a body in a rig named otherwise gets no receivers and so
// takes no bone hits.
const std::vector<std::string_view>& RagdollStatus::SourcedBonesNames() {
  static const std::vector<std::string_view> names = {"hips",        "head",   "chest", "upper_arm.L",
                                                      "upper_arm.R", "shin.L", "shin.R"};
  return names;
}

// Nothing of the base start-up: the status is set up by Init alone.
void RagdollStatus::Awake() {}

// The true argument includes inactive children, so bones that are switched off are gathered too.
void RagdollStatus::GatherBodies() {
  rigidbodies_.clear();
  if (engine::SceneObject* root = mainRootObject_.Get()) root->GetComponentsInChildren(rigidbodies_, true);
}

// Expects DeInit between two uses: receivers are appended to the list, and only DeInit empties it.
void RagdollStatus::Init(float maxHp, float currentHp, const ::Defence& newDefence, engine::SceneObject* rootObject,
                         ::Faction newFaction) {
  mainRootObject_.Reset(rootObject);
  EntityManager::Instance().RegisterLivingRagdoll(this);
  wakeUper_ = GetComponent<RagdollGetUp>();
  Health.Setup(currentHp, maxHp);
  Defence = newDefence;
  Dead = false;
  Faction = newFaction;
  // Replaces whatever value the data gave this field, on each Init.
  canNotWakeUpSpeed = CanNotWakeUpSpeedNpc;
  // ApplyForce may have gathered the bodies already; the list is then reused.
  if (rigidbodies_.empty()) GatherBodies();
  if (auto* sensor = dynamic_cast<EntityWaterSensor*>(WaterSensor.Get())) sensor->InitFor(this);

  const auto& names = SourcedBonesNames();
  for (engine::Rigidbody* rb : rigidbodies_) {
    if (!rb) continue;
    engine::SceneObject* bone = rb->gameObject();
    if (std::find(names.begin(), names.end(), std::string_view(bone->name)) == names.end()) continue;
    auto* receiver = bone->GetComponent<RagdollDamageReciever>();
    if (!receiver) receiver = bone->AddComponent<RagdollDamageReciever>();
    damageRecievers_.push_back(receiver);
    receiver->RdStatus.Reset(this);
    receiver->Faction = newFaction;
    receiver->SetNPCShootVectorOffset(engine::Vector3(0, 0, 0));
    receiver->rootParent.Reset(rootObject);
    // The head has its own multiplier; the other listed bones share the default one.
    receiver->DamageMultiplier = bone->name == HeadName ? HeadDamageMultiplier : DefaultDamageMultiplier;
    if (bone->name != ChestName) continue;
    engine::SceneObject* sensor = BoneSource ? PoolManager::Instance()->GetFromPool(BoneSource.Get()) : nullptr;
    // Without a sensor the bones after the chest get no receivers: the body
    // works with those made so far.
    if (!sensor) break;
    // The pooled sensor may carry a pose from its last use, so after parenting it is set to the
    // bone's origin with no rotation.
    sensor->transform()->SetParent(bone->transform(), false);
    sensor->transform()->SetLocalPosition(engine::Vector3(0, 0, 0));
    sensor->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    receiver->RecieverSensor.Reset(sensor);
  }
}

void RagdollStatus::CheckWakeUpAbility() {
  if (!gameObject()->activeInHierarchy()) return;
  // Stops a test already running, so only one at a time decides about this body and the initial
  // wait starts afresh.
  if (restTest_.running()) engine::StopRoutine(this, restTest_);
  restTest_ = engine::StartRoutine(this, RestTest());
}

// After a first delay, compares each receiver's speed with canNotWakeUpSpeed once per period. One
// bone that is too fast means another round, with TryWakeup called in between; when all are slow
// enough the wake-up status is set and the routine ends. A body without receivers counts as at
// rest.
engine::Routine RagdollStatus::RestTest() {
  co_await engine::WaitForSeconds(BeginCheckWakeUpAbilityTime);
  while (true) {
    bool atRest = true;
    for (RagdollDamageReciever* r : damageRecievers_)
      if (r && r->Magnitude() > canNotWakeUpSpeed) atRest = false;
    if (!wakeUper_) co_return;
    if (atRest) {
      wakeUper_->SetRagdollWakeUpStatus(true);
      co_return;
    }
    wakeUper_->TryWakeup();
    co_await engine::WaitForSeconds(CheckWakeUpAbilityPeriod);
  }
}

// Pushes the whole body, so the limbs move together, with the struck part getting
// ToSpecificBodyForceCounter times the force. A null appliedBodyPart matches no body, and all get
// the plain force.
void RagdollStatus::ApplyForce(engine::Rigidbody* appliedBodyPart, const engine::Vector3& force) {
  if (rigidbodies_.empty()) GatherBodies();
  for (engine::Rigidbody* rb : rigidbodies_)
    if (rb)
      rb->AddForce(force * (rb == appliedBodyPart ? ToSpecificBodyForceCounter : 1.f),
                   engine::ForceMode::VelocityChange);
}

// Order matters: the rest test stops before the receivers it reads are dropped, and each receiver
// returns its sensor to the pool before it is destroyed, since the sensor is a child of the bone.
void RagdollStatus::DeInit() {
  if (restTest_.running()) engine::StopRoutine(this, restTest_);
  for (RagdollDamageReciever* r : damageRecievers_) {
    if (!r) continue;
    r->DeInit();
    // Cut at once because the destruction comes later: until then the receiver ignores hits, and
    // an OnHit still in progress sees that the body was handed back.
    r->RdStatus.Reset();
    // Deferred: the hand-back may run inside one of the receiver's own hits.
    engine::Destroy(r);
  }
  damageRecievers_.clear();
  rigidbodies_.clear();
  EntityManager::Instance().UnregisterRagdoll(this);
}

void RagdollStatus::OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
                          const engine::Vector3& hitVector, float defenceReduction) {
  // Copied before the base call, so the original entity already has the flag if this very hit
  // kills it.
  if (wakeUper_)
    if (HitEntity* origin = wakeUper_->OriginHitEntity()) origin->KilledByAbillity = KilledByAbillity;
  HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
  // Reports the damage as it came in, before any defence reduction made by the base class.
  if (wakeUper_) wakeUper_->OnHealthChange(damage);
}

// Passes the death on to the original entity, with the last hitter as its killer, before the body
// is handed back. For the current hero it stops there; any other body is handed back at once.
void RagdollStatus::OnDie() {
  Dead = true;
  HitEntity* origin = wakeUper_ ? wakeUper_->OriginHitEntity() : nullptr;
  if (origin) {
    origin->KilledByAbillity = KilledByAbillity;
    origin->Die(LastHitOwner.Get());
  }
  // The hero's death and respawn deal with his body.
  if (PlayerCharacter* hero = origin ? dynamic_cast<PlayerCharacter*>(origin) : nullptr;
      hero && hero == PlayerInteractionsManager::Player())
    return;
  if (wakeUper_) wakeUper_->DeInitRagdoll(true, true, false, 0);
}

void RagdollStatus::Drowning(float waterHeight, float) {
  if (wakeUper_) wakeUper_->Drowning(waterHeight);
  // A body already dead must not die twice, as that would call Die on the original entity again.
  if (!Dead) OnDie();
  if (engine::SceneObject* root = mainRootObject_.Get()) {
    // Gathers the bodies anew instead of using rigidbodies_, which DeInit empties and which may be
    // gone after OnDie.
    std::vector<engine::Rigidbody*> bodies;
    root->GetComponentsInChildren(bodies, true);
    for (engine::Rigidbody* rb : bodies) rb->SetVelocity(engine::Vector3(0, 0, 0));
  }
}

void RagdollDamageReciever::Awake() {
  HitEntity::Awake();
  if (terrainLayerNumber < 0) terrainLayerNumber = engine::Layers::NameToLayer("Terrain");
  if (complexStaticObjectLayerNumber < 0)
    complexStaticObjectLayerNumber = engine::Layers::NameToLayer("ComplexStaticObject");
  if (staticObjectLayerNumber < 0) staticObjectLayerNumber = engine::Layers::NameToLayer("SimpleStaticObject");
}

void RagdollDamageReciever::Start() {
  rigidBody_.Reset(GetComponent<engine::Rigidbody>());
  Health.Setup();
  Dead = false;
}

// Looks the body up on demand, so it also works when called before Start.
engine::Rigidbody* RagdollDamageReciever::BodyPartRigidbody() {
  if (!rigidBody_) rigidBody_.Reset(GetComponent<engine::Rigidbody>());
  return rigidBody_.Get();
}

float RagdollDamageReciever::Magnitude() {
  engine::Rigidbody* rb = BodyPartRigidbody();
  // A bone without a rigidbody counts as still and does not hold up the rest test.
  return rb ? engine::math::Magnitude(rb->velocity()) : 0.f;
}

// Safe to call twice: the reference is cleared once the sensor is returned, so a second call finds
// nothing to do.
void RagdollDamageReciever::DeInit() {
  engine::SceneObject* sensor = RecieverSensor.Get();
  if (!sensor) return;
  if (PoolManager* pool = PoolManager::Instance()) pool->ReturnToPool(sensor);
  RecieverSensor.Reset();
}

// The bone's own Health is not touched here; the status takes the damage, scaled by the bone's
// multiplier. With a multiplier of 2, a hit of 30 costs the body 60.
void RagdollDamageReciever::OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
                                  const engine::Vector3& hitVector, float defenceReduction) {
  RagdollStatus* status = RdStatus.Get();
  if (!status) return;
  engine::Rigidbody* rb = BodyPartRigidbody();
  // Taken before the hit: the hit may hand the body back and this receiver with it.
  status->OnHit(damageType, owner, damage * DamageMultiplier, hitPos, hitVector, defenceReduction);
  if (rb && RdStatus.Get() == status) {  // not when the hit handed the body back
    // Only the direction of hitVector counts. The strength comes from the unscaled damage, capped
    // at MaxVelocityCounter, so a huge hit does not fling the body without limit.
    const engine::Vector3 push =
        engine::math::Normalize(hitVector) * (std::min(damage, MaxVelocityCounter) / AppliedForceReducer);
    status->ApplyForce(rb, push);
  }
  SpecifficEffect(hitPos);
}

// Turns hard impacts into collision damage. It calls the status directly, so neither the bone's
// multiplier nor the extra push of OnHit applies.
void RagdollDamageReciever::OnCollisionEnter(const engine::Collision& collision) {
  RagdollStatus* status = RdStatus.Get();
  if (!status || !collision.gameObject || collision.contacts.empty()) return;
  engine::SceneObject* root = rootParent.Get();
  // Bones of the same body knock against each other while it falls; such contacts do no damage.
  if (root && collision.transform && collision.transform->IsChildOf(root->transform())) return;
  const int layer = collision.gameObject->layer();
  const bool world =
      layer == terrainLayerNumber || layer == staticObjectLayerNumber || layer == complexStaticObjectLayerNumber;
  // Touching the level's geometry hurts only in the Ragdolled state, so contacts in other states,
  // such as while getting up, are ignored.
  if (world) {
    RagdollGetUp* getUp = status->wakeUper();
    if (getUp && getUp->State() != RagdollState::Ragdolled) return;
  }
  const engine::ContactPoint& contact = collision.contacts.front();
  // Only the speed along the contact normal counts: sliding at (10, -2, 0) over a floor with
  // normal (0, 1, 0) gives a size of 2, not 10.
  const float strength = engine::math::Dot(collision.relativeVelocity, contact.normal);
  if (std::abs(strength) < OnCollisionKnockingTreshold) return;
  if (status->Faction == ::Faction::Player && layer == 13) return;
  status->OnHit(DamageType::Collision, nullptr, strength, contact.point, engine::math::Normalize(contact.normal), 0);
}

void ForceGetOutReset::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int) {
  // Waits until the state has played past 90 percent, then clears the parameter; reseted keeps
  // later updates from writing it again.
  if (info.normalizedTime > 0.9f && !reseted) {
    animator.SetBool("ForceGet", false);
    reseted = true;
  }
}
