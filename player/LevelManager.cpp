/*
 * Adds experience to the player's store and turns it into levels. Experience, level and upgrade
 * points live in PlayerInfoManager; the threshold for the next level is held here, recomputed from
 * the level in Awake and after each level-up in AddExperience.
 */
#include "player/LevelManager.h"

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "player/PlayerInfoManager.h"
#include "quests/GameEventManager.h"

namespace {
engine::Ref<LevelManager> registered;
}

ENGINE_REFLECT(LevelManager, engine::Behaviour) {
  t.Field("ExpForFirstLevel", &LevelManager::ExpForFirstLevel);
  t.Field("PercenOfExpForNextLevel", &LevelManager::PercenOfExpForNextLevel);
}

LevelManager* LevelManager::Instance() { return registered.Get(); }

void LevelManager::Awake() {
  registered.Reset(this);
  // The level comes from the store, which must have loaded its values by now; without a store it
  // reads 0 and the threshold is plain ExpForFirstLevel.
  ExpForNextLevel = CalculateExpForLvl(PlayerInfoManager::Level(), ExpForFirstLevel);
}

void LevelManager::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}

int LevelManager::CalculateExpForLvl(int lvl, int exp) const {
  // Each round cuts to a whole number. From 1000 at 0.1, level 1 gives 1100 and level 2 gives
  // 1210.
  for (int i = 0; i < lvl; ++i)
    exp = static_cast<int>(static_cast<float>(exp) + static_cast<float>(exp) * PercenOfExpForNextLevel);
  return exp;
}

void LevelManager::AddExperience(int exp, bool useVIPmult) {
  PlayerInfoManager* store = PlayerInfoManager::Instance();
  if (!store) {
    engine::log::Warning("LevelManager: no player values store; {} experience lost", exp);
    return;
  }
  store->ChangeInfoValue(PlayerInfoType::Experience, exp, useVIPmult);
  // A threshold of 0 or less would level up for ever.
  while (ExpForNextLevel > 0 && store->GetInfoValue(PlayerInfoType::Experience) >= ExpForNextLevel) {
    LevelUp();
    // Taken against the old threshold, before the next line raises it. Level 1 with 2500: 1400
    // left against 1210, then 190 left against 1331.
    const int remainder = store->GetInfoValue(PlayerInfoType::Experience) - ExpForNextLevel;
    ExpForNextLevel = CalculateExpForLvl(store->GetInfoValue(PlayerInfoType::LvL), ExpForFirstLevel);
    store->SetInfoValue(PlayerInfoType::Experience, 0);
    store->ChangeInfoValue(PlayerInfoType::Experience, remainder, false);
  }
}

void LevelManager::LevelUp() {
  PlayerInfoManager* store = PlayerInfoManager::Instance();
  if (!store) return;
  store->ChangeInfoValue(PlayerInfoType::UpgradePoints, 1, false);
  store->ChangeInfoValue(PlayerInfoType::LvL, 1, false);
  const int level = store->GetInfoValue(PlayerInfoType::LvL);
  GameEventManager::Instance().Event->GetLevelEvent(level);
  // Listeners run before AddExperience takes off the spent experience and raises the threshold.
  OnLevelUpAction();
  engine::log::Debug("LevelManager", "new lvl: {}", level);
}
