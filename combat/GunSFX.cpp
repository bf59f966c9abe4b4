/*
 * Collects the particle emitters below an object in Awake, then moves the object and fires them
 * together on each Emit. TraceSFX adds one shared instance, which its Awake sets and Instance
 * returns.
 */
#include "combat/GunSFX.h"

#include "combat/TraceSFX.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"

namespace Game::Character::CharacterController {

void GunSFX::Awake() {
  std::vector<engine::ParticleEmitter*> found;
  gameObject()->GetComponentsInChildren(found, true);
  emmiters.clear();
  emmiters.reserve(found.size());
  for (engine::ParticleEmitter* e : found) emmiters.emplace_back(e);
}

void GunSFX::Emit(const engine::Vector3& position, const engine::Vector3& direction) {
  engine::Transform* t = transform();
  t->SetPosition(position);
  // A zero vector gives no forward axis, so the effect keeps its previous rotation.
  if (direction.x != 0 || direction.y != 0 || direction.z != 0) t->SetForward(direction);
  for (auto& e : emmiters)
    if (engine::ParticleEmitter* emitter = e.Get()) emitter->Emit();
}

}  // namespace Game::Character::CharacterController

namespace Game::Weapons {

namespace {
engine::Ref<TraceSFX> traceInstance;
}

TraceSFX* TraceSFX::Instance() { return traceInstance.Get(); }

void TraceSFX::Awake() {
  GunSFX::Awake();
  traceInstance.Reset(this);
}

void TraceSFX::OnDestroy() {
  // Only the current holder clears the reference, so destroying an older instance leaves a newer
  // one reachable.
  if (traceInstance.Get() == this) traceInstance.Reset();
}

}  // namespace Game::Weapons

using Game::Character::CharacterController::GunSFX;
using Game::Weapons::TraceSFX;
ENGINE_REFLECT(GunSFX, engine::Behaviour) {}
ENGINE_REFLECT(TraceSFX, GunSFX) {}
