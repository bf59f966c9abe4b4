/*
 * Decides how two factions stand to each other from two lists: the player's numeric standing per
 * faction and a stored relation per pair of NPC factions. GetRelations picks the list; both
 * lookups add a neutral entry for what they do not find, so asking can lengthen a list. Awake
 * registers the manager and fills in the default standings, and has to run before Instance is
 * used.
 */
#include "player/FactionsManager.h"

#include "core/BaseProfile.h"
#include "engine/reflect/Registry.h"

#include <stdexcept>

namespace {
engine::Ref<FactionsManager> registered;
// The initialiser registers the clearing step during static initialisation and needs no manager
// object; the bool exists only to make it run.
[[maybe_unused]] const bool newGameStep = [] {
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::PlayerRelations, &FactionsManager::ClearPlayerRelations);
  return true;
}();
}  // namespace

void FactionsManager::ClearPlayerRelations() {
  BaseProfile::ClearArray(PlayerRelationsFactionsArrayName);
  BaseProfile::ClearArray(PlayerRelationsValuesArrayName);
}

void PlayerRelations::Reflect(engine::reflect::FieldList<PlayerRelations>& t) {
  t.Field("NpcFaction", &PlayerRelations::NpcFaction);
  t.Field("RelationValue", &PlayerRelations::RelationValue);
}

void NpcRelations::Reflect(engine::reflect::FieldList<NpcRelations>& t) {
  t.Field("FirstFaction", &NpcRelations::FirstFaction);
  t.Field("SecondFaction", &NpcRelations::SecondFaction);
  t.Field("TheirRelations", &NpcRelations::TheirRelations);
}

ENGINE_REFLECT(FactionsManager, engine::Behaviour) {
  t.Field("PlayerDefaultRelations", &FactionsManager::PlayerDefaultRelations);
  t.Field("NpcRelationsList", &FactionsManager::NpcRelationsList);
}

Relations PlayerRelations::CurrentRelations() const {
  // Both limits are inclusive: -10 is already Hostile and 10 already Friendly, while -9.5 is
  // Neutral.
  if (RelationValue <= HostileRelationsTreshold) return Relations::Hostile;
  if (RelationValue >= FriendlyRelationsTreshold) return Relations::Friendly;
  return Relations::Neutral;
}

void PlayerRelations::SetCurrentRelations(Relations r) {
  // The value lands right on the limit, so from Friendly a change of -1 gives 9, which is Neutral
  // again.
  RelationValue = r == Relations::Hostile    ? HostileRelationsTreshold
                  : r == Relations::Friendly ? FriendlyRelationsTreshold
                                             : 0.f;
}

FactionsManager& FactionsManager::Instance() {
  if (FactionsManager* m = registered.Get()) return *m;
  throw std::runtime_error("FactionsManager is not initialized");
}

bool FactionsManager::HasInstance() { return registered.Get() != nullptr; }

void FactionsManager::Awake() {
  registered.Reset(this);
  LoadDefaultFactionsValues();
}

void FactionsManager::OnDestroy() {
  // A manager that has been replaced must not clear its successor's registration.
  if (registered.Get() == this) registered.Reset();
}

Relations FactionsManager::GetRelations(Faction entityFaction, Faction targetFaction) {
  // Tested before equality, so two NoneFaction sides are Neutral and not Friendly.
  if (entityFaction == Faction::NoneFaction || targetFaction == Faction::NoneFaction) return Relations::Neutral;
  if (entityFaction == targetFaction) return Relations::Friendly;
  if (entityFaction == Faction::Player) return GetPlayerRelations(targetFaction);
  if (targetFaction != Faction::Player) return GetNpcRelations(entityFaction, targetFaction);
  // Here the target is the player, so the entity's faction is looked up and the answer is the same
  // in both directions.
  return GetPlayerRelations(entityFaction);
}

Relations FactionsManager::GetPlayerRelations(Faction faction) { return FindPlayerRelations(faction).CurrentRelations(); }

float FactionsManager::GetPlayerRelationsValue(Faction faction) { return FindPlayerRelations(faction).RelationValue; }

Relations FactionsManager::GetNpcRelations(Faction a, Faction b) {
  for (auto& r : NpcRelationsList)
    if ((r.FirstFaction == a && r.SecondFaction == b) || (r.FirstFaction == b && r.SecondFaction == a))
      return r.TheirRelations;
  NpcRelationsList.push_back({a, b, Relations::Neutral});
  return Relations::Neutral;
}

void FactionsManager::ChangePlayerRelations(Faction faction, float value) {
  FindPlayerRelations(faction).ChangeRelationValue(value);
}

void FactionsManager::ChangePlayerRelations(Faction faction, Relations newRelations) {
  FindPlayerRelations(faction).SetCurrentRelations(newRelations);
}

// The reference points into the vector, and a later call that adds a faction may move the
// elements: use it at once, do not keep it.
PlayerRelations& FactionsManager::FindPlayerRelations(Faction faction) {
  for (auto& r : playerRelationsList_)
    if (r.NpcFaction == faction) return r;
  playerRelationsList_.push_back({faction, 0});
  return playerRelationsList_.back();
}

void FactionsManager::LoadDefaultFactionsValues() {
  for (auto& d : PlayerDefaultRelations) {
    bool present = false;
    for (auto& r : playerRelationsList_) present = present || r.NpcFaction == d.NpcFaction;
    // An entry already there keeps its value, so a second call changes nothing, and of two
    // defaults for one faction the first wins.
    if (!present) playerRelationsList_.push_back(d);
  }
}
