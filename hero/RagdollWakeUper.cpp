#include "hero/RagdollWakeUper.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(RagdollWakeUper, engine::Behaviour) {}

void RagdollWakeUper::Init(engine::SceneObject* root, float maxHp, float currentHp, const ::Defence& def, ::Faction f) {
  origin = root;
  maxHealth = maxHp;
  currentHealth = currentHp;
  defence = def;
  faction = f;
  CurrentState = RagdollState::Ragdolled;
}
