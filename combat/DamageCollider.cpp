/*
 * Hurts the HitEntity found on a touching rigidbody's object, with entry and stay events sharing
 * Touch. The damage depends on the entity's faction, and this object is named as the hit's owner.
 */
#include "combat/DamageCollider.h"

#include "engine/object/SceneObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(DamageCollider, HitEntity) {
  t.Field("m_PlayerDamage", &DamageCollider::m_PlayerDamage);
  t.Field("m_OtherDamage", &DamageCollider::m_OtherDamage);
}

void DamageCollider::OnCollisionEnter(const engine::Collision& collision) { Touch(collision); }

void DamageCollider::OnCollisionStay(const engine::Collision& collision) { Touch(collision); }

void DamageCollider::Touch(const engine::Collision& collision) {
  // The entity is looked up through the rigidbody, and front() below needs at least one contact.
  if (!collision.rigidbody || collision.contacts.empty()) return;
  HitEntity* entity = collision.rigidbody->gameObject()->GetComponent<HitEntity>();
  if (!entity || entity == this) return;
  const engine::ContactPoint& contact = collision.contacts.front();
  const float damage = entity->Faction == ::Faction::Player ? m_PlayerDamage : m_OtherDamage;
  entity->OnHit(DamageType::Collision, this, damage, contact.point, contact.normal, 0);
}
