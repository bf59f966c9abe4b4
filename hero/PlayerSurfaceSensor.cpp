/*
 * Adds the player's side to the surface sensor: after the base check it drowns a seated hero and
 * hands the water height to the underwater effect, and a reset picks up again the water it already
 * overlaps.
 */
#include "hero/PlayerSurfaceSensor.h"

#include "core/UnderwaterEffect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Queries.h"
#include "engine/reflect/Registry.h"
#include "hero/Player.h"
#include "player/PlayerInteractionsManager.h"

using Game::GlobalComponent::UnderwaterEffect;

ENGINE_REFLECT(PlayerSurfaceSensor, SurfaceSensor) { t.Field("player", &PlayerSurfaceSensor::player); }

void PlayerSurfaceSensor::Awake() {
  SurfaceSensor::Awake();
  underwaterEffect.Reset(UnderwaterEffect::Instance());
}

void PlayerSurfaceSensor::Start() {
  SurfaceSensor::Start();
  // The hero may be made before the scene's effect object.
  if (!underwaterEffect) underwaterEffect.Reset(UnderwaterEffect::Instance());
}

void PlayerSurfaceSensor::CheckSurface() {
  SurfaceSensor::CheckSurface();
  // Seated, his own step does not run: a car that sinks drowns him through here.
  if (const PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance(); facade && facade->inVehicle) {
    if (!player) player = GetComponentInParent<Player>();
    // Seated, CheckDrowning skips the stamina test, so in water the damage starts with breath
    // left.
    if (Player* hero = player.Get()) hero->IsDrowning = hero->CheckDrowning();
  }
  if (UnderwaterEffect* effect = underwaterEffect.Get())
    if (AboveWater() || InWater()) effect->SetDepth(waterHeight);
}

void PlayerSurfaceSensor::Reset() {
  SurfaceSensor::Reset();
  // A negative layer cannot be shifted into a mask; layer 4 would give 1u << 4 = 16.
  if (WaterLayer() < 0) return;
  float radius = 0;
  if (auto* sphere = dynamic_cast<engine::SphereCollider*>(sensorCollider.Get())) radius = sphere->radius;
  engine::Physics::OverlapSphere(transform()->position(), radius, overlaps, 1u << WaterLayer(),
                                 engine::QueryTriggerInteraction::Collide);
  // Water already overlapped raises no new enter event, so it is entered by hand here.
  for (engine::Collider* water : overlaps) OnTriggerEnter(water);
}
