/*
 * Keeps the living, the killed and the players by instance id and passes on kills and alarms. Hit
 * entities reach it through a small forwarder installed at program start, so the combat code needs
 * only the HitEntityRegistry interface. Register and OnDeath move an entity between the living and
 * killed sets. Lying ragdolls have a map of their own, filled and emptied by RagdollStatus.
 */
#include "npc/EntityManager.h"

#include "combat/HitEntityRegistry.h"
#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/routine/Routine.h"
#include "engine/time/Time.h"
#include "npc/RagdollStatus.h"
#include "player/FactionsManager.h"
#include "player/LevelManager.h"
#include "player/PlayerInteractionsManager.h"

namespace {
// Hit entities report here; the registry itself is made on the first report.
class Forwarder : public HitEntityRegistry {
 public:
  void Register(HitEntity* e) override { EntityManager::Instance().Register(e); }
  void OnDeath(HitEntity* e) override { EntityManager::Instance().OnDeath(e); }
  void OverallAlarm(HitEntity* disturber, HitEntity* victim, const engine::Vector3& position, float range) override {
    EntityManager::Instance().OverallAlarm(disturber, victim, position, range);
  }
};
Forwarder forwarder;
// The comma expression installs the forwarder and yields true. The forwarder is defined just
// above, so it is constructed before its address is handed over.
[[maybe_unused]] const bool installed = (HitEntityRegistry::Install(&forwarder), true);
}  // namespace

EntityManager& EntityManager::Instance() {
  static EntityManager instance;
  return instance;
}

bool EntityManager::Contains(const Set& s, HitEntity* e) {
  if (!e) return false;
  auto it = s.find(e->GetInstanceID());
  // The reference is compared as well as the id, so an entry whose object is gone does not match.
  return it != s.end() && it->second.Get() == e;
}

void EntityManager::Register(HitEntity* enemy) {
  if (!enemy) return;
  enemies_[enemy->GetInstanceID()] = enemy;
  // An entity that registers again after its death counts as living once more, so it must leave
  // the killed set.
  killedEntities_.erase(enemy->GetInstanceID());
}

void EntityManager::RegisterPlayer(HitEntity* player) {
  if (player) players_[player->GetInstanceID()] = player;
}

void EntityManager::OnDeath(HitEntity* enemy) {
  if (!enemy) return;
  HitEntity* killer = enemy->LastHitOwner.Get();
  PlayerCharacter* hero = PlayerInteractionsManager::Player();
  // Only the last hit decides: a kill without an owner, or one finished by somebody else, pays
  // nothing and raises no event.
  const bool byHero = killer && hero && dynamic_cast<PlayerCharacter*>(killer) == hero;
  if (byHero) {
    if (FactionsManager::Instance().GetRelations(killer->Faction, enemy->Faction) != Relations::Friendly) {
      if (LevelManager* levels = LevelManager::Instance())
        levels->AddExperience(static_cast<int>(enemy->ExperienceForAKill), true);
    }
    // Friendly victims earn nothing but still count for the kill combos.
    if (PlayerKillEvent.HasSubscribers()) PlayerKillEvent(enemy);
  }
  // Done after the event, so during PlayerKillEvent the victim still answers as living and not yet
  // as killed.
  killedEntities_[enemy->GetInstanceID()] = enemy;
  enemies_.erase(enemy->GetInstanceID());
}

bool EntityManager::EntityWasKilled(HitEntity* entity) const { return Contains(killedEntities_, entity); }

bool EntityManager::IsLiving(HitEntity* entity) const { return Contains(enemies_, entity); }

void EntityManager::OverallAlarm(HitEntity* disturber, HitEntity* victim, const engine::Vector3& position,
                                 float range) {
  if (!disturber) return;
  const double now = engine::Time::time();
  auto it = overallCallers_.find(disturber->GetInstanceID());
  // A disturber raises at most one area alarm per reload time.
  if (it != overallCallers_.end() && it->second + CallOverallReloadTime > now) return;
  // Only an alarm that passes renews the time. With a reload of 2 s, after one at 10.0 another at
  // 11.5 is dropped without extending the wait, and one at 12.0 passes.
  overallCallers_[disturber->GetInstanceID()] = now;
  if (AlarmEvent.HasSubscribers()) AlarmEvent(disturber, victim, position, range);
}

void EntityManager::RegisterLivingRagdoll(RagdollStatus* ragdoll) {
  if (ragdoll) livingRagdolls_[ragdoll->GetInstanceID()].Reset(ragdoll);
}

void EntityManager::UnregisterRagdoll(RagdollStatus* ragdoll) {
  if (ragdoll) livingRagdolls_.erase(ragdoll->GetInstanceID());
}

bool EntityManager::IsLivingRagdoll(RagdollStatus* ragdoll) const {
  if (!ragdoll) return false;
  auto it = livingRagdolls_.find(ragdoll->GetInstanceID());
  return it != livingRagdolls_.end() && it->second.Get() == ragdoll;
}

namespace {
// The get-up component is fetched after the wait, not before it, so a body that has lost it by
// then is left alone.
engine::Routine HandBackLater(RagdollStatus* ragdoll) {
  co_await engine::WaitForSeconds(0.2f);
  if (RagdollGetUp* getUp = ragdoll->wakeUper()) getUp->DeInitRagdoll(true, true, false, 0);
}
}  // namespace

void EntityManager::ReturnAllLivingRagdollsAroundPoint(const engine::Vector3& point, float radius) {
  // Started after the walk: the hand-backs change the set.
  std::vector<RagdollStatus*> far;
  for (auto& [id, ref] : livingRagdolls_) {
    RagdollStatus* r = ref.Get();
    // Inactive bodies are skipped, and one exactly at radius stays.
    if (r && r->gameObject()->activeInHierarchy() && engine::math::Distance(r->transform()->position(), point) > radius)
      far.push_back(r);
  }
  for (RagdollStatus* r : far) engine::StartRoutine(r, HandBackLater(r));
}
