/*
 * Stores each level as two separate profile values under keys built from its number, with wins
 * merged into what is already saved.
 */
#include "ui/LevelsProfile.h"

#include "core/BaseProfile.h"

std::string LevelsProfile::GetLevelId(int level, const std::string& param) {
  // Level 3's stars are kept under "LevelInfo_3_LevelInfo.StarsCount"; changing this format would
  // leave existing records unread.
  return "LevelInfo_" + std::to_string(level) + "_" + param;
}

LevelInfo LevelsProfile::GetLevelInfo(int level) {
  LevelInfo info;
  info._isAvailable = BaseProfile::ResolveValue<bool>(GetLevelId(level, LevelInfo_isAvaiable), false);
  info._starsCount = BaseProfile::ResolveValue<int>(GetLevelId(level, LevelInfo_StarsCount), 0);
  return info;
}

void LevelsProfile::SetLevelInfo(int level, const LevelInfo& info) {
  BaseProfile::StoreValue(info._isAvailable, GetLevelId(level, LevelInfo_isAvaiable));
  BaseProfile::StoreValue(info._starsCount, GetLevelId(level, LevelInfo_StarsCount));
}

void LevelsProfile::RecordWin(int level, int starsCount) {
  LevelInfo won = GetLevelInfo(level);
  // A replay with 2 stars after a 3 changes nothing.
  if (starsCount > won._starsCount) {
    won._starsCount = starsCount;
    SetLevelInfo(level, won);
  }
  // No upper limit applies: winning level 10 opens record 11.
  LevelInfo next = GetLevelInfo(level + 1);
  if (!next._isAvailable) {
    next._isAvailable = true;
    SetLevelInfo(level + 1, next);
  }
}
