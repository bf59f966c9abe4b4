/*
 * Ties every field of GameData to the key it is stored under and registers the type with the JSON
 * layer. Describe only pairs keys with member pointers and touches no values itself.
 */
#include "core/GameData.h"

void GameData::Describe(engine::json::Record<GameData>& r) {
  // The quoted keys belong to the stored form: a C++ field can be renamed freely, while a changed
  // key no longer matches data already saved.
  r.Name("GameData")
      .Member("coin", &GameData::coin)
      .Member("highScore", &GameData::highScore)
      .Member("ArcheryId", &GameData::ArcheryId)
      .Member("missionNum", &GameData::missionNum)
      .Member("numHealing", &GameData::numHealing)
      .Member("numProtect", &GameData::numProtect)
      .Member("numFireArrow", &GameData::numFireArrow)
      .Member("numX3", &GameData::numX3)
      .Member("numSpin", &GameData::numSpin)
      .Member("heroEquiped", &GameData::heroEquiped)
      .Member("numEnemyKill", &GameData::numEnemyKill)
      .Member("numWatchVideo", &GameData::numWatchVideo)
      .Member("numEarnGolds", &GameData::numEarnGolds)
      .Member("numUseProtect", &GameData::numUseProtect)
      .Member("unlockCharacter", &GameData::unlockCharacter)
      .Member("unlockArchery", &GameData::unlockArchery)
      .Member("numKillBoss", &GameData::numKillBoss)
      .Member("musicVolume", &GameData::musicVolume)
      .Member("soundVolume", &GameData::soundVolume)
      .Member("is_vibrate", &GameData::is_vibrate);
}
ENGINE_JSON_TYPE(GameData);
