/*
 * Takes an entity through its life: Initialization makes it alive and registers it, OnHit reduces
 * its health, OnDie marks it dead and reports the death, and Resurrect brings it back. OnHit first
 * stores who hit, how and how hard, because the death step and its listeners read those fields.
 * For the current hero, body armor may absorb a hit and a health kit may cancel a death. The
 * registry is optional and installed from outside; without it entities still work but are not
 * counted.
 */
#include "combat/HitEntity.h"

#include <algorithm>

#include "combat/HitEntityRegistry.h"
#include "core/HitEffects.h"
#include "economy/BodyArmorManager.h"
#include "economy/PickUpManager.h"
#include "economy/PlayerEquipmentItemDisplay.h"
#include "economy/ShopManager.h"
#include "engine/log/Log.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "player/PlayerInteractionsManager.h"
#include "quests/GameEventManager.h"

ENGINE_REFLECT(HitEntity, engine::Behaviour) {
  t.Field("Faction", &HitEntity::Faction);
  t.Field("MainCollider", &HitEntity::MainCollider);
  t.Field("HitEffect", &HitEntity::HitEffect);
  t.Field("Immortal", &HitEntity::Immortal);
  t.Field("LastDamage", &HitEntity::LastDamage);
  t.Field("LastDamageType", &HitEntity::LastDamageType);
  t.Field("IsInWater", &HitEntity::IsInWater);
  t.Field("Health", &HitEntity::Health);
  t.Field("Dead", &HitEntity::Dead);
  t.Field("KilledByAbillity", &HitEntity::KilledByAbillity);
  t.Field("Defence", &HitEntity::Defence);
  t.Field("ExperienceForAKill", &HitEntity::ExperienceForAKill);
  t.Field("NpcShootVectorOffset", &HitEntity::NpcShootVectorOffset);
  t.Field("IsDebug", &HitEntity::IsDebug);
  t.Method("Die", static_cast<void (HitEntity::*)()>(&HitEntity::Die));
  t.Method("Resurrect", &HitEntity::Resurrect);
}

namespace {
HitEntityRegistry* installedRegistry = nullptr;

HitEntityRegistry* Registry() {
  HitEntityRegistry* r = HitEntityRegistry::Installed();
  // Static, so the warning is logged once per run and not once per entity.
  static bool told = false;
  if (!r && !told) {
    engine::log::Warning("HitEntity: no entity registry in this program; deaths and kills are not counted");
    told = true;
  }
  return r;
}

void RegisterWithRegistry(HitEntity* e) {
  if (HitEntityRegistry* r = Registry()) r->Register(e);
}
}  // namespace

HitEntityRegistry* HitEntityRegistry::Installed() { return installedRegistry; }
void HitEntityRegistry::Install(HitEntityRegistry* registry) { installedRegistry = registry; }

void HitEntity::Awake() { Defence.Init(10); }

// Removes the DiedEvent subscribers of an earlier life, so listeners must subscribe after this
// call. Subscribers of the other events stay.
void HitEntity::Initialization(bool setUpHealth) {
  Dead = false;
  DiedEvent.Clear();
  if (setUpHealth) Health.Setup();
  RegisterWithRegistry(this);
  LastDamageType = DamageType::Instant;
}

void HitEntity::Drowning(float, float) {}

// Does nothing for a living entity. Unlike Initialization it keeps the DiedEvent subscribers, and
// it raises its own event once the entity is alive and registered.
void HitEntity::Resurrect() {
  if (!Dead) return;
  Health.Setup();
  Dead = false;
  RegisterWithRegistry(this);
  ResurrectedEvent();
}

void HitEntity::Die() { Die(nullptr); }

void HitEntity::Die(HitEntity* lastHitOwner) {
  const engine::Vector3 zero{0, 0, 0};
  // Instant damage bypasses armor and health kits, but defence still applies: at health 80 the hit
  // is 160, and a defence share of 0.5 leaves 80, still lethal. An Immortal entity survives it.
  OnHit(DamageType::Instant, lastHitOwner, 2 * Health.Current, zero, zero, 0);
}

// A defence of 0.6 against a reduction of 0.2 leaves 0.4; 0.3 against 0.5 leaves 0, never a bonus
// to damage.
float HitEntity::EffectiveDefence(float defenceValue, float defenceReduction) {
  const float share = defenceValue > defenceReduction ? defenceValue - defenceReduction : 0.f;
  // Tables added together may hold more than 1; no defence turns a hit into healing.
  return std::min(share, 1.f);
}

void HitEntity::OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
                      const engine::Vector3& hitVector, float defenceReduction) {
  if (Dead) return;
  // With an effective defence of 0.4, a hit of 50 becomes 30. LastDamage and DamageEvent carry
  // this reduced value.
  damage -= EffectiveDefence(Defence.GetValue(damageType), defenceReduction) * damage;
  LastHitVector = hitVector;
  LastHitOwner.Reset(owner);
  LastDamage = damage;
  LastDamageType = damageType;
  // An Immortal entity skips health, events and death, yet the last-hit fields are updated and the
  // hit effect still shows.
  if (!Immortal) {
    if (!UsedBodyArmor(damageType, -damage)) Health.Change(-damage);
    if (OnHitEvent.HasSubscribers()) OnHitEvent(owner);
    // The kit is tried only once health has run out; using one replaces the death.
    if (Health.Current <= 0 && !UsedHealthKit(damageType)) OnDie();
    // After the death on a lethal hit: listeners see the entity already dead.
    if (DamageEvent.HasSubscribers()) DamageEvent(damage, owner);
  }
  SpecifficEffect(hitPos);
}

void HitEntity::SpecifficEffect(const engine::Vector3& hitPos) {
  // Entities that show their own effect override this. A scene without the
  // shared bursts (tests, tool scenes) simply shows nothing.
  using namespace Game::Character::Extras;
  if (HitEffect == HitEffectType::Sparks) {
    if (SparksHitEffect* sparks = SparksHitEffect::Instance()) sparks->Emit(hitPos);
  } else if (BloodHitEffect* blood = BloodHitEffect::Instance()) {
    blood->Emit(hitPos);
  }
}

bool HitEntity::OnHealthPickUp(float hp) {
  if (!Dead && Health.Current < Health.Max) Health.Change(hp);
  return false;
}

void HitEntity::OnDieEventCaller() { OnDie(); }

void HitEntity::OnDie() {
  if (Dead) return;
  // Set before anyone is told, so a listener that hits or kills this entity again is stopped by
  // the Dead checks.
  Dead = true;
  if (HitEntityRegistry* r = Registry()) r->OnDeath(this);
  if (DiedEvent.HasSubscribers()) DiedEvent();
  GameEventManager::Instance().Event->NpcKilledEvent(transform()->position(), Faction, this, LastHitOwner.Get());
}

engine::Vector3 HitEntity::NPCShootVectorOffset() const {
  const engine::Transform* t = transform();
  // The offset is stored in the entity's own axes, so it turns with the entity.
  return t->right() * NpcShootVectorOffset.x + t->up() * NpcShootVectorOffset.y + t->forward() * NpcShootVectorOffset.z;
}

bool HitEntity::IsCurrentHero() const {
  PlayerCharacter* hero = PlayerInteractionsManager::Player();
  return hero && dynamic_cast<const PlayerCharacter*>(this) == hero;
}

// The amount is negative, as OnHit passes it, because it is added to the armor as a change.
// Instant and Water damage go straight to health.
bool HitEntity::UsedBodyArmor(DamageType damageType, float amount) {
  if (damageType == DamageType::Instant || damageType == DamageType::Water || !IsCurrentHero()) return false;
  BodyArmorManager* armor = BodyArmorManager::Instance();
  if (!armor || armor->BodyArmor.Current <= 0) return false;
  // While any armor is left it takes the whole hit; the excess is lost.
  armor->Change(amount);
  return true;
}

// Only melee and bullet hits can be survived this way. One kit is taken from the stored count, say
// 3 to 2, the display is told the new count, and the hero is given a full maximum of health.
bool HitEntity::UsedHealthKit(DamageType damageType) {
  if (damageType != DamageType::MeleeHit && damageType != DamageType::Bullet) return false;
  if (!IsCurrentHero()) return false;
  PickUpManager* pickups = PickUpManager::Instance();
  ShopManager* shop = ShopManager::Instance();
  GameItem* kit = pickups ? pickups->HealthKitGameItem.Get() : nullptr;
  if (!kit || !shop) return false;
  const bool inGems = kit->ShopVariables.gemPrice;
  const int count = shop->GetBIValue(kit->ID, inGems);
  if (count <= 0) return false;
  shop->SetBIValue(kit->ID, count - 1, inGems);
  PlayerEquipmentItemDisplay::CallEvent(kit, count - 1);
  PlayerInteractionsManager::Player()->AddHealth(Health.Max);
  return true;
}
