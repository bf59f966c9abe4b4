// How the hero lands, and which knocks put him on the ground: fall damage,
// the superhero landing with its ground blast, collisions and the speed check.
#include <cmath>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "camera/Effects/EffectManager.h"
#include "camera/Effects/Jolts.h"
#include "combat/Explosion.h"
#include "core/PoolManager.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "hero/SurfaceSensor.h"

using engine::Vector3;

// Installs one of two landing handlers according to the controller's flag at the moment of the
// call. A later change of useSuperheroLandings has no effect until this runs again, which is why
// SetPower calls it after turning that power.
void Player::UpdateOnFallImpact() {
  AnimationController* controller = animController.Get();
  if (!controller) return;
  // The controller lives and dies with this component on the same object.
  if (controller->useSuperheroLandings)
    controller->SetOnFallImpactCallback([this](const Vector3& v) { OnFallImpactSuperhero(v); });
  else
    controller->SetOnFallImpactCallback([this](const Vector3& v) { OnFallImpact(v); });
}

void Player::PlayFallEffect(float impactVelocity) {
  using Game::Character::CameraEffects::EffectManager;
  using Game::Character::CameraEffects::Fall;
  EffectManager* effects = EffectManager::Instance();
  if (!effects) return;
  Fall* fall = effects->Create<Fall>();
  fall->ImpactVelocity = impactVelocity;
  fall->Play();
}

// The ordinary landing. Only the vertical speed counts, and damage grows with the square of its
// excess over the threshold: with a threshold of 10, landing at 14 gives 4 * 4 = 16 and landing at
// 18 gives 8 * 8 = 64, each then multiplied by mass and divided by FallDamageMassDivisor. At or
// below the threshold, or in water, he takes no damage and stays on his feet.
void Player::OnFallImpact(const Vector3& velocityVector) {
  const float down = std::abs(velocityVector.y);
  if (down > FallVelocityTreshhold && !IsInWater) {
    const engine::Rigidbody* body = MainRigidbody();
    // Without a rigidbody the mass counts as 1, so the hit is still dealt.
    const float mass = body ? body->mass : 1.0f;
    const float over = down - FallVelocityTreshhold;
    OnHit(DamageType::Collision, nullptr, over * over * mass / FallDamageMassDivisor, transform()->position(),
          transform()->up(), 0);
    // A lethal landing has laid him down already, for good.
    if (!RDCollInvul() && !Dead) ReplaceOnRagdoll(true, false);
  }
  // Outside the damage test: a soft landing or one in water plays the effect too, with its own
  // smaller speed. Only the first FallShakeDelay seconds of a level are left out.
  if (engine::Time::timeSinceLevelLoad() > FallShakeDelay) PlayFallEffect(down);
}

// The superhero landing deals no damage and makes no ragdoll; it either plays the effect and the
// blast or does nothing.
void Player::OnFallImpactSuperhero(const Vector3& velocityVector) {
  const Vector3 scaled(velocityVector.x * TriggerSpeedMults.x, velocityVector.y * TriggerSpeedMults.y,
                       velocityVector.z * TriggerSpeedMults.z);
  // Each axis is weighted before the length is taken, so sideways speed can count as well: (3, -4,
  // 0) gives 5 with all multipliers at 1, but 4 when the x multiplier is 0.
  const float speed = engine::math::Magnitude(scaled);
  if (engine::Time::timeSinceLevelLoad() <= SuperLandingShakeDelay || speed < TriggerSpeed || IsInWater) return;
  PlayFallEffect(speed);
  LandingExplosion();
}

void Player::LandingExplosion() {
  engine::SceneObject* prefab = LandingExplosionPrefab.Get();
  if (!UseSuperLandingExplosion || !prefab) return;
  PoolManager* pool = PoolManager::Instance();
  if (!pool) return;
  const Vector3 p = transform()->position();
  // His own height serves when there is no sensor or it still reads its default. With the ground
  // at 12 and an offset of 0.5, the blast sits at 12.5 even if he himself is at 13.
  float ground = p.y;
  if (AnimationController* controller = animController.Get())
    if (SurfaceSensor* sensor = controller->GetSurfaceSensor())
      if (sensor->CurrGroundSurfaceHeight() != SurfaceSensor::defaultSurfaceHeight)
        ground = sensor->CurrGroundSurfaceHeight();
  // The offset is added along the world axes and does not turn with him.
  const Vector3 at(p.x + LandingExplosionOffset.x, ground + LandingExplosionOffset.y, p.z + LandingExplosionOffset.z);
  engine::SceneObject* blast = pool->GetFromPool(prefab, at, engine::Quaternion(1, 0, 0, 0));
  auto* explosion = blast ? blast->GetComponent<Explosion>() : nullptr;
  // An object taken from the pool must go back even when it is of no use here, or the pool would
  // be one short.
  if (!explosion) {
    engine::log::Error("Player: the landing blast template {} has no Explosion", prefab->name);
    if (blast) pool->ReturnToPool(blast);
    return;
  }
  // The blast is his: it leaves his own body alone.
  engine::SceneObject* ignored[] = {gameObject()};
  explosion->Init(this, ignored);
}

void Player::OnCollisionEnter(const engine::Collision& collision) {
  // The layer number is looked up on the first collision and kept; -1 means not found yet. The
  // layer >= 0 tests below stop a collision without an object, whose layer is also -1, from
  // matching a number that is still -1.
  if (smallDynamicLayerNumber == -1) smallDynamicLayerNumber = engine::Layers::NameToLayer("SmallDynamic");
  const int layer = collision.gameObject ? collision.gameObject->layer() : -1;
  if ((layer >= 0 && layer == smallDynamicLayerNumber) || IsSwiming) return;
  // A hero who lands like a superhero shrugs off everything but heavy bodies.
  const AnimationController* controller = animController.Get();
  if (controller && controller->useSuperheroLandings && !(layer >= 0 && layer == bigDynamicLayerNumber)) return;
  Human::OnCollisionEnter(collision);
}

// The base step comes before the hips are asked for, because they are the ragdoll's. No hips means
// there is no body for the camera to follow, and it stays on its present target.
void Player::OnCollisionSpecific() {
  AnimationController* controller = animController.Get();
  if (IsTransformer || !controller || !controller->NeedCollisionCheckInCurrentState()) return;
  Human::OnCollisionSpecific();
  if (RDCollInvul()) return;
  engine::Transform* hips = GetRagdollHips();
  if (!hips) return;
  if (auto* cameras = Game::Character::CameraManager::Instance()) {
    cameras->SetCameraTarget(hips);
    // The mode already running is given the hips as well as the manager, so both aim at the same
    // body.
    if (CameraMode* mode = cameras->GetCurrentCameraMode()) mode->SetCameraTarget(hips);
  }
}

// A hero without a controller is treated like one in a state that needs no check: the base check
// is skipped.
void Player::VelocityCheck() {
  const AnimationController* controller = animController.Get();
  if (controller && controller->NeedSpeedCheckInCurrentState())
    Human::VelocityCheck();
  else
    SkipVelocityCheck();
}
