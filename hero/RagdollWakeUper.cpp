/*
 * Carries a fallen body from physics back to a standing character, or leaves it lying as a corpse.
 * Init binds the body to its character and lets it fall, SetRagdollWakeUpStatus starts the get-up,
 * LateUpdate blends the lying pose into the animation, and DeInitRagdoll hands place and health
 * back and releases the body. CurrentState runs from Ragdolled through BlendToAnim to Animated,
 * and a setback returns it to Ragdolled. Init must come first, since it fills the bone list and
 * the references that the other steps use. An empty mainObject means that the hand-back is done.
 */
#include "hero/RagdollWakeUper.h"

#include <algorithm>

#include "camera/CameraManager.h"
#include "combat/HitEntity.h"
#include "combat/WorldBodies.h"
#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/Human.h"
#include "hero/Player.h"
#include "npc/RagdollStatus.h"

using engine::Quaternion;
using engine::Vector3;

ENGINE_ENUM(RagdollState, {"Animated", RagdollState::Animated}, {"Ragdolled", RagdollState::Ragdolled},
            {"BlendToAnim", RagdollState::BlendToAnim});

ENGINE_REFLECT(RagdollWakeUper, engine::Behaviour) {
  t.Field("BlendTime", &RagdollWakeUper::BlendTime);
  t.Field("RayLayerMask", &RagdollWakeUper::RayLayerMask);
  t.Field("WakeUpAnimController", &RagdollWakeUper::WakeUpAnimController);
  t.Field("WakeUpFromChestAnimLength", &RagdollWakeUper::WakeUpFromChestAnimLength);
  t.Field("WakeUpFromBackAnimationLength", &RagdollWakeUper::WakeUpFromBackAnimationLength);
  t.Field("CurrentState", &RagdollWakeUper::CurrentState);
  t.Field("rdEndTime", &RagdollWakeUper::rdEndTime);
  t.Field("currentReplaceTime", &RagdollWakeUper::currentReplaceTime);
  t.Field("ragDollDestroyTime", &RagdollWakeUper::ragDollDestroyTime);
  t.Field("knockdownTime", &RagdollWakeUper::knockdownTime);
  t.Method("SetRagdollWakeUpStatus", &RagdollWakeUper::SetRagdollWakeUpStatus);
  t.Method("TryWakeup", &RagdollWakeUper::TryWakeup);
}

namespace {
const Vector3 Up(0, 1, 0);
// Bones with this tag stay out of bodyParts, so neither the blend nor the kinematic switch touches
// them.
constexpr const char* UntweakableTag = "Untweakable";
// These two names must match the parameters of the controller that WakeUpAnimController supplies.
constexpr const char* FromBackBool = "GetUpFromBack";
constexpr const char* FromChestBool = "GetUpFromChest";

float Now() { return static_cast<float>(engine::Time::time()); }

// Unit heading on the ground plane: (3, 5, 4) gives (0.6, 0, 0.8). A vector that is almost
// vertical has no heading and gives zero, which PlaceRoot tests for.
Vector3 Horizontal(Vector3 v) {
  v.y = 0;
  const float m = engine::math::Magnitude(v);
  return m > 1e-5f ? v / m : Vector3(0);
}

// A ragdoll going back to its pool forgets the get-up animation it was given.
void ClearRagdollController(engine::SceneObject* root) {
  if (auto* animator = root ? root->GetComponent<engine::Animator>() : nullptr)
    animator->SetRuntimeAnimatorController(nullptr);
}

}  // namespace

// The number is negative when the project has no such layer, and TryWakeup then skips its push.
void RagdollWakeUper::Awake() { BigDynamicLayerNumber = engine::Layers::NameToLayer("BigDynamic"); }

engine::Transform* RagdollWakeUper::RootTransform() const {
  engine::SceneObject* root = rootObject.Get();
  return root ? root->transform() : nullptr;
}

// Null without an animator or when the skeleton lacks the bone, so callers need a fallback.
engine::Transform* RagdollWakeUper::Bone(int humanBone) const {
  engine::Animator* a = anim.Get();
  return a ? a->GetBoneTransform(static_cast<engine::HumanBodyBones>(humanBone)) : nullptr;
}

// ---------------------------------------------------------------- binding

void RagdollWakeUper::Init(engine::SceneObject* root, float maxHp, float currentHp, const ::Defence& newDefence,
                           ::Faction newFaction) {
  maxHealth = maxHp;
  currentHealth = currentHp;
  defence = newDefence;
  faction = newFaction;

  engine::Transform* parent = transform()->parent();
  // The search starts at the parent and goes upwards, as this object hangs somewhere below the
  // animator.
  engine::Animator* a = parent ? parent->gameObject()->GetComponentInParent<engine::Animator>() : nullptr;
  anim.Reset(a);
  if (a) {
    if (engine::Animator* source = WakeUpAnimController.Get())
      if (source->runtimeAnimatorController() && source->runtimeAnimatorController() != a->runtimeAnimatorController())
        a->SetRuntimeAnimatorController(source->runtimeAnimatorController());
    // No Rebind: it would put the bones back in their bind pose, and the body
    // has just taken the character's pose.
    a->SetEnabled(false);
    // The animator's object counts as the body's root from here on. It is what gets placed,
    // blended and returned to the pool.
    rootObject.Reset(a->gameObject());
  } else {
    engine::log::Error("RagdollWakeUper: the ragdoll of \"{}\" has no animator to get up with",
                       root ? root->name : std::string("nobody"));
    // Without an animator the topmost parent serves as the root, so there is still an object to
    // release. SetRagdollWakeUpStatus then skips the get-up and hands back at once.
    rootObject.Reset(parent ? parent->root()->gameObject() : gameObject());
  }

  mainObject.Reset(root);
  HitEntity* entity = root ? root->GetComponent<HitEntity>() : nullptr;
  mainHitEntity.Reset(entity);
  mainHuman.Reset(dynamic_cast<Human*>(entity));
  // An entity that is an NpcRagdollStatus leaves ragdollableHitEntity null, so at most one of the
  // two pointers is set. Both are bare pointers into the character, and DeInitRagdoll clears them.
  humanoidNPC = dynamic_cast<NpcRagdollStatus*>(entity);
  auto* owner = dynamic_cast<RagdollOwner*>(entity);
  ragdollableHitEntity = humanoidNPC ? nullptr : owner;
  if (Human* h = mainHuman.Get())
    ragDollDestroyTime = h->DestroyTime;
  else
    ragDollDestroyTime = owner ? owner->RagdollDestroyTime() : 0;

  CurrentState = RagdollState::Ragdolled;
  // Zero stands for no hand-back planned. A reused body must not inherit the time of its last
  // get-up.
  handBackTime = 0;
  rdStatus.Reset(GetComponent<RagdollStatus>());
  if (RagdollStatus* status = rdStatus.Get()) {
    // The status works on its own copy of the health, and DeInitRagdoll writes what is left back
    // to a living character.
    status->Init(maxHp, currentHp, newDefence, rootObject.Get(), newFaction);
    status->CheckWakeUpAbility();
  } else {
    engine::log::Error("RagdollWakeUper on \"{}\": no RagdollStatus beside it, the body never gets up",
                       gameObject()->name);
  }
  // TryWakeup counts its waiting time from here.
  knockdownTime = Now();
  // The list has to exist before the next call, which goes through it to free the bones.
  RebuildBodyParts();
  SetBodiesKinematic(false);
}

void RagdollWakeUper::RebuildBodyParts() {
  // Rebuilt from nothing because a pooled body can be bound more than once.
  bodyParts.clear();
  engine::Transform* root = RootTransform();
  if (!root) return;
  // Depth first, parents before their children: the blend turns a parent
  // before the bones it carries.
  auto walk = [this](auto& self, engine::Transform* t) -> void {
    engine::SceneObject* o = t->gameObject();
    // The tag leaves out this one bone, while its children are still visited below.
    if (!o->CompareTag(UntweakableTag)) {
      BodyPart part;
      part.Transform = t;
      // Transform and body are bare pointers. This reference tells whether they may still be used,
      // so loops over the parts test it first.
      part.object.Reset(o);
      part.body = o->GetComponent<engine::Rigidbody>();
      bodyParts.push_back(part);
    }
    for (engine::Transform* child : t->children()) self(self, child);
  };
  walk(walk, root);
}

void RagdollWakeUper::SetBodiesKinematic(bool kinematic) {
  for (BodyPart& part : bodyParts)
    if (part.body && part.object) part.body->isKinematic = kinematic;
}

// ---------------------------------------------------------------- physics and animation

void RagdollWakeUper::BackToPhysics() {
  // Cancels a planned hand-back. The animator goes off before the bones are freed, so that it
  // doesn't pose them against the physics.
  handBackTime = 0;
  if (engine::Animator* a = anim.Get()) a->SetEnabled(false);
  SetBodiesKinematic(false);
  CurrentState = RagdollState::Ragdolled;
}

// Waking works from Ragdolled and falling back from Animated. During BlendToAnim both requests are
// ignored, so a blend that has begun isn't cut short from here.
void RagdollWakeUper::SetRagdollWakeUpStatus(bool wakeUp) {
  if (!wakeUp) {
    if (CurrentState != RagdollState::Animated) return;
    handBackTime = 0;
    if (RagdollStatus* status = rdStatus.Get()) status->CheckWakeUpAbility();
    BackToPhysics();
    return;
  }
  if (CurrentState != RagdollState::Ragdolled || !mainObject) return;
  engine::Animator* a = anim.Get();
  if (!a || !a->hasController()) {
    // Nothing to get up with: the character stands up where the body lies.
    DeInitRagdoll(false, false, true, 0);
    return;
  }
  const float now = Now();
  rdEndTime = now;
  a->SetEnabled(true);
  CurrentState = RagdollState::BlendToAnim;
  // From now on the animation moves the bones, and physics must not pull at them.
  SetBodiesKinematic(true);

  // Blend starts from this pose, so it has to be stored before the animator first moves the bones.
  for (BodyPart& part : bodyParts) {
    if (!part.object) continue;
    part.StoredPosition = part.Transform->position();
    part.StoredRotation = part.Transform->rotation();
  }
  using B = engine::HumanBodyBones;
  engine::Transform* hips = Bone(static_cast<int>(B::Hips));
  engine::Transform* head = Bone(static_cast<int>(B::Head));
  engine::Transform* leftToes = Bone(static_cast<int>(B::LeftToes));
  engine::Transform* rightToes = Bone(static_cast<int>(B::RightToes));
  // The animator was tested above and the root is its own object, so the root exists even when the
  // hips bone doesn't.
  rdHipPosition = hips ? hips->position() : RootTransform()->position();
  rdHeadPosition = head ? head->position() : rdHipPosition;
  // The middle between the toes, or the hips if either toe bone is missing. With the head missing
  // too, both points coincide and PlaceRoot leaves the heading alone.
  rdFeetPosition = leftToes && rightToes ? (leftToes->position() + rightToes->position()) * 0.5f : rdHipPosition;

  // Lying face up, the hips' forward points at the sky.
  if (hips && hips->forward().y > 0) {
    // The length has to belong to the animation started here, because it becomes the wait between
    // the end of the blend and the hand-back.
    currentReplaceTime = WakeUpFromBackAnimationLength;
    a->SetBool(FromBackBool, true);
  } else {
    currentReplaceTime = WakeUpFromChestAnimLength;
    a->SetBool(FromChestBool, true);
  }
  knockdownTime = now;
}

// Runs after the animator has posed the bones for the frame, so the blend has the last word on
// them.
void RagdollWakeUper::LateUpdate() {
  const float now = Now();
  if (CurrentState == RagdollState::BlendToAnim) {
    Blend(now);
  } else if (CurrentState == RagdollState::Animated && handBackTime > 0 && now >= handBackTime) {
    handBackTime = 0;
    DeInitRagdoll(false, false, true, 0);
  }
}

// Moves the root so that the animated hips come to where the lying hips were, then turns it so
// that head and feet point the same way as on the ground.
void RagdollWakeUper::PlaceRoot() {
  engine::Transform* root = RootTransform();
  using B = engine::HumanBodyBones;
  engine::Transform* hips = Bone(static_cast<int>(B::Hips));
  if (!root || !hips) return;
  // With the root at x 4, the animated hips at 4.2 and the lying hips at 5, the root goes to 4.8.
  Vector3 placed = root->position() + (rdHipPosition - hips->position());
  // The ray starts above the body, so ground slightly higher than the root is found as well. Its
  // length includes the lift and so reaches GroundProbeLength below the root.
  const int n = engine::Physics::RaycastNonAlloc(placed + Up * GroundProbeLift, -Up, groundHits.data(), MaxGroundHits,
                                                 GroundProbeLift + GroundProbeLength, RayLayerMask,
                                                 engine::QueryTriggerInteraction::Ignore);
  float ground = NoGroundHeight;
  for (int i = 0; i < n; ++i) {
    const engine::RaycastHit& hit = groundHits[static_cast<size_t>(i)];
    // The body's own colliders don't count as ground. Of the rest the highest wins: hits at 0.1
    // and 0.4 give 0.4.
    if (!hit.collider || hit.transform()->IsChildOf(root)) continue;
    ground = std::max(ground, hit.point.y);
  }
  // Nothing below within the probe: the body keeps its height.
  if (ground > NoGroundHeight) placed.y = ground;
  root->SetPosition(placed);

  engine::Transform* head = Bone(static_cast<int>(B::Head));
  engine::Transform* leftFoot = Bone(static_cast<int>(B::LeftFoot));
  engine::Transform* rightFoot = Bone(static_cast<int>(B::RightFoot));
  if (!head || !leftFoot || !rightFoot) return;
  const Vector3 current = Horizontal(head->position() - (leftFoot->position() + rightFoot->position()) * 0.5f);
  const Vector3 wanted = Horizontal(rdHeadPosition - rdFeetPosition);
  // A body with no clear heading, such as one propped upright, keeps its rotation.
  if (current == Vector3(0) || wanted == Vector3(0)) return;
  root->SetRotation(root->rotation() * engine::math::FromToRotation(current, wanted));
}

// Mixes the stored pose with the animated one, where t is the share of the stored pose. With
// getUpTransTime 0.05 and BlendTime 0.5, t is 1 up to 0.05, 0.5 at 0.3 and 0 from 0.55 on.
void RagdollWakeUper::Blend(float now) {
  const float since = now - rdEndTime;
  if (since <= getUpTransTime) PlaceRoot();
  // A blend time of 0 or less has nothing to blend over: the animation takes the body at once.
  const float t = BlendTime > 0 ? engine::math::Clamp01(1 - (since - getUpTransTime) / BlendTime) : 0.0f;
  engine::Transform* root = RootTransform();
  engine::Transform* hips = Bone(static_cast<int>(engine::HumanBodyBones::Hips));
  for (BodyPart& part : bodyParts) {
    // The root is left out, as PlaceRoot has already set it and blending would drag it back.
    if (!part.object || part.Transform == root) continue;
    engine::Transform* tr = part.Transform;
    // Only the hips are moved. The other bones hang from them at fixed lengths, so turning them is
    // enough.
    if (tr == hips) tr->SetPosition(engine::math::Lerp(tr->position(), part.StoredPosition, t));
    tr->SetRotation(engine::math::Slerp(tr->rotation(), part.StoredRotation, t));
  }
  if (t > 0) return;
  // Keeps the heading and drops any tilt, since DeInitRagdoll copies this rotation to the
  // character.
  if (root) root->SetRotation(engine::math::Euler(0, engine::math::EulerAngles(root->rotation()).y, 0));
  if (engine::Animator* a = anim.Get()) {
    // Both are cleared, whichever was set, or a later get-up could find the two animations asked
    // for together.
    a->SetBool(FromBackBool, false);
    a->SetBool(FromChestBool, false);
  }
  CurrentState = RagdollState::Animated;
  // A blend that ends at 12 with a currentReplaceTime of 2.5 is handed back in the first frame at
  // or after 14.5.
  handBackTime = now + currentReplaceTime;
}

// ---------------------------------------------------------------- the forced get-up and hits

void RagdollWakeUper::TryWakeup() {
  // Struggles free rather than standing up: it pushes heavy things away, hurts the character and
  // loosens the pose. It works for a Human alone, and not before ForceWakeupTime has passed since
  // the knockdown.
  if (!mainHuman || !mainObject) return;
  const float now = Now();
  if (now - knockdownTime <= ForceWakeupTime) return;
  const Vector3 at = transform()->position();
  if (BigDynamicLayerNumber >= 0) {
    // The mask holds a single layer: number 9 gives 512.
    engine::Physics::OverlapSphere(at, PushRigidbodiesRadius, pushed, 1u << BigDynamicLayerNumber);
    for (engine::Collider* c : pushed)
      if (auto* rb = c->GetComponentInParent<engine::Rigidbody>())
        rb->AddExplosionForce(PushForce, at, PushRigidbodiesRadius, 0, engine::ForceMode::Impulse);
  }
  if (RagdollStatus* status = rdStatus.Get())
    status->OnHit(DamageType::Instant, nullptr, PeriodicDamage, at, Vector3(0), 0);
  // The damage may have killed the hero and handed the body over.
  if (!mainObject) return;
  // At most once per ResistTimeout, each joint goes half the way to one fixed local rotation, and
  // half of the remainder the next time.
  if (now - resistTime > ResistTimeout) {
    for (BodyPart& part : bodyParts)
      if (part.body && part.object)
        part.Transform->SetLocalRotation(
            engine::math::Slerp(part.Transform->localRotation(), Quaternion(1, 0, 0, 0), 0.5f));
    resistTime = now;
  }
}

// A positive amount is a loss: 10 changes a Human's health by -10. For him the call ends there,
// and his state stays as it is.
void RagdollWakeUper::OnHealthChange(float amount) {
  if (Human* h = mainHuman.Get()) {
    h->Health.Change(-amount);
    return;
  }
  // A street NPC hit in the middle of getting up drops again.
  if (mainHitEntity && humanoidNPC && CurrentState == RagdollState::Animated) SetRagdollWakeUpStatus(false);
}

void RagdollWakeUper::Drowning(float) {
  if (!mainHitEntity || !humanoidNPC) return;
  // Drops the body from any state, even in mid-blend. This comes first so that the hips are no
  // longer kinematic when their velocity is cleared.
  BackToPhysics();
  if (engine::Transform* hips = Bone(static_cast<int>(engine::HumanBodyBones::Hips)))
    if (auto* rb = hips->gameObject()->GetComponent<engine::Rigidbody>()) rb->SetVelocity(Vector3(0));
}

// ---------------------------------------------------------------- hand-back

void RagdollWakeUper::DeInitRagdoll(bool mainObjectDead, bool callOnDieEvent, bool instantly, int isBug) {
  engine::SceneObject* character = mainObject.Get();
  // The reference is emptied at the end, so a second call does nothing and the body is handed back
  // once.
  if (!character) return;
  engine::Transform* root = RootTransform();
  engine::Transform* hips = Bone(static_cast<int>(engine::HumanBodyBones::Hips));
  if (root) {
    Vector3 at = root->position();
    if (hips && mainObjectDead) {
      at = hips->position();
    } else if (hips && instantly) {
      // Where the hips stand after the get-up, on the ground the root was put on:
      // the hips' own height would drop the character from a metre up.
      at = Vector3(hips->position().x, root->position().y, hips->position().z);
    }
    // With the hips at (3, 1, 5) and the root at (2, 0, 4), a dead character is put at (3, 1, 5),
    // an instant hand-back at (3, 0, 5) and any other at (2, 0, 4).
    character->transform()->SetPositionAndRotation(at, root->rotation());
  }
  handBackTime = 0;
  if (engine::Animator* a = anim.Get()) a->SetEnabled(false);
  SetBodiesKinematic(false);
  PoolManager* pool = PoolManager::Instance();
  // Registered before the returns further down, so that it is in place when the root goes back.
  if (engine::SceneObject* r = rootObject.Get()) pool->AddBeforeReturnEvent(r, &ClearRagdollController);
  RagdollStatus* status = rdStatus.Get();
  if (status) status->DeInit();

  if (isBug > 0) engine::log::Warning("DeInitRagdoll {} = {}", isBug, character->GetInstanceID());

  HitEntity* entity = mainHitEntity.Get();
  Human* human = mainHuman.Get();
  if (!mainObjectDead) {
    // Damage taken while lying reaches the character here.
    if (entity && status) entity->Health.Current = status->Health.Current;
    if (!human) {
      if (engine::SceneObject* r = rootObject.Get()) pool->ReturnToPool(r);
    } else {
      human->ClearCurrentRagdoll();
      if (auto* player = dynamic_cast<Player*>(human)) {
        using Game::Character::CameraManager;
        if (CameraManager* cameras = CameraManager::Instance()) {
          if (cameras->GetCurrentCameraMode() != cameras->ActivateModeOnStart.Get()) cameras->ResetCameraMode();
          cameras->SetCameraTarget(character->transform());
          if (auto* mode = cameras->GetCurrentCameraMode()) mode->SetCameraConfigMode("Default");
        }
        player->ResetRotation();
        player->SetEnabled(true);
        if (AnimationController* ac = player->AnimController()) ac->ResetCollisionNormal();
      }
      human->CheckReloadOnWakeUp();
    }
    // Comes last for a living character, so he reappears with his place, health and camera already
    // set.
    character->SetActive(true);
  } else {
    if (callOnDieEvent && entity) entity->OnDieEventCaller();
    // The body stays for this long. A time of 0 sets no timer here at all.
    if (ragDollDestroyTime > 0) {
      if (human) {
        human->DestroyRagdollTime = Now() + ragDollDestroyTime;
        // Runs on the pool, because this object itself goes back at the end of the method and
        // could not carry the wait.
        engine::StartRoutine(pool, Human::ClearRagdollWhenDue(human, ragDollDestroyTime, human->DestroyRagdollTime));
      } else if (engine::SceneObject* r = rootObject.Get()) {
        pool->ReturnToPoolWithDelay(r, ragDollDestroyTime);
      }
    }
  }

  // From here SetRagdollWakeUpStatus(true), TryWakeup and DeInitRagdoll do nothing until Init
  // binds the body again.
  mainObject.Reset();
  mainHitEntity.Reset();
  mainHuman.Reset();
  humanoidNPC = nullptr;
  ragdollableHitEntity = nullptr;
  // Done while this object still hangs in the body, as the parent is read from it.
  if (engine::Transform* parent = transform()->parent()) SetupRagdollMark(parent->gameObject());
  pool->ReturnToPool(gameObject());
  // Raised after the return to the pool, so subscribers find the references already empty and must
  // not expect the character through them.
  if (OnDeInit.HasSubscribers()) OnDeInit();
}
