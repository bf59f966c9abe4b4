#pragma once
// Quality levels by index, read from data/render/Quality.json. Levels 6 to 9
// are the game's presets (Low, Mid, High, Ultra).
#include <string>
#include <vector>

namespace engine {

struct QualityLevel {
  std::string name;
  int pixelLightCount = 4;       // point lights per object
  int vSyncCount = 1;            // 0: off
  float particleDensity = 1;     // scales particle emission
};

class QualitySettings {
 public:
  static int GetQualityLevel();
  // An index outside the table is logged and clamped to it.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  static const QualityLevel& current();
  static const std::vector<QualityLevel>& levels();
  static std::vector<std::string> names();
  // Reads the table; a broken file is logged and the built-in table is kept.
  static bool Load(const std::string& text, const std::string& file);
  static void Reset();  // the table from data (or the built-in one) and level 6
};

}  // namespace engine
