#pragma once
// A persisted asset of game counters; declared for its stored form, read by no code.
#include "core/PersistentDataAsset.h"

class GameData : public PersistentData<GameData> {
 public:
  int coin = 0, highScore = 0, ArcheryId = 0, missionNum = 0, numHealing = 0, numProtect = 0, numFireArrow = 0, numX3 = 0,
      numSpin = 0;
  std::string heroEquiped;
  int numEnemyKill = 0, numWatchVideo = 0, numEarnGolds = 0, numUseProtect = 0, unlockCharacter = 0, unlockArchery = 0,
      numKillBoss = 0;
  float musicVolume = 0, soundVolume = 0;
  bool is_vibrate = false;

  static void Describe(engine::json::Record<GameData>& r);
};
