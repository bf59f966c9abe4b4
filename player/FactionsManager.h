#pragma once
// Answers the friend-or-foe question for every pair of factions and keeps the
// player's standing with each faction as a number.
#include "engine/object/Behaviour.h"
#include "engine/reflect/Codec.h"
#include "player/Faction.h"

#include <vector>

struct PlayerRelations {
  static constexpr float HostileRelationsTreshold = -10;
  static constexpr float FriendlyRelationsTreshold = 10;

  Faction NpcFaction = Faction::NoneFaction;
  float RelationValue = 0;

  Relations CurrentRelations() const;
  void SetCurrentRelations(Relations r);
  void ChangeRelationValue(float value) { RelationValue += value; }
  static void Reflect(engine::reflect::FieldList<PlayerRelations>& t);
};

// An unordered pair of NPC factions.
struct NpcRelations {
  Faction FirstFaction = Faction::NoneFaction;
  Faction SecondFaction = Faction::NoneFaction;
  Relations TheirRelations = Relations::Neutral;
  static void Reflect(engine::reflect::FieldList<NpcRelations>& t);
};

class FactionsManager : public engine::Behaviour {
 public:
  std::vector<PlayerRelations> PlayerDefaultRelations;
  std::vector<NpcRelations> NpcRelationsList;

  // The registered manager; throws "FactionsManager is not initialized" when none is.
  static FactionsManager& Instance();
  static bool HasInstance();

  void Awake() override;
  void OnDestroy() override;

  Relations GetRelations(Faction entityFaction, Faction targetFaction);
  Relations GetPlayerRelations(Faction faction);
  float GetPlayerRelationsValue(Faction faction);
  Relations GetNpcRelations(Faction firstFac, Faction secondFac);
  void ChangePlayerRelations(Faction faction, float value);
  void ChangePlayerRelations(Faction faction, Relations newRelations);
  // The first entry for the faction; a faction without one starts at 0 (Neutral).
  PlayerRelations& FindPlayerRelations(Faction faction);
  void LoadDefaultFactionsValues();
  // The new game's step: both stored relation arrays are cleared.
  static void ClearPlayerRelations();
  static constexpr const char* PlayerRelationsFactionsArrayName = "PlayerRelationsFactions";
  static constexpr const char* PlayerRelationsValuesArrayName = "PlayerRelationsValues";

  const std::vector<PlayerRelations>& playerRelations() const { return playerRelationsList_; }

 private:
  std::vector<PlayerRelations> playerRelationsList_;
};
