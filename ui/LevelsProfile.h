#pragma once
// The per-level records of the level select in the profile: whether a level is
// open and how many stars it earned. A new game keeps them.
#include <string>

struct LevelInfo {
  int _starsCount = 0;
  bool _isAvailable = false;
  int StarsCount() const { return _starsCount; }
  bool IsAvailable() const { return _isAvailable; }
};

class LevelsProfile {
 public:
  static constexpr const char* LevelInfo_isAvaiable = "LevelInfo.isAvaiable";
  static constexpr const char* LevelInfo_StarsCount = "LevelInfo.StarsCount";

  // "LevelInfo_" + level + "_" + param.
  static std::string GetLevelId(int level, const std::string& param);
  // A missing record reads as its default, which is stored.
  static LevelInfo GetLevelInfo(int level);
  // Both records, each saved at once.
  static void SetLevelInfo(int level, const LevelInfo& info);
  // A won level: its stars when more than it had, and the next level opened.
  static void RecordWin(int level, int starsCount);
};
