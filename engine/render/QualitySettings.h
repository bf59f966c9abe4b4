#pragma once
// Quality levels by index, read from data/render/Quality.json. Levels 6 to 9
// are the game's presets (Low, Mid, High, Ultra). A level carries the detail
// of lights, shadows, textures and effects; the far clip and the fog belong to
// the game's presets, not to these levels.
//
// { "levels": [ { "name": "High", "pixelLightCount": 4, "vSyncCount": 1,
//                 "particleDensity": 1, "shadowResolution": 2048, "shadowDistance": 60,
//                 "softShadows": true, "textureLimit": 0, "imageEffects": true,
//                 "drawDistance": 600 }, ... ] }
// Every key but "name" may be left out (the defaults below); a key the reader
// does not know is an error naming the file, the level and the key.
#include "engine/object/Behaviour.h"

#include <string>
#include <vector>

namespace engine {

struct QualityLevel {
  std::string name;
  int pixelLightCount = 4;       // point and spot lights drawn (at most 8)
  int vSyncCount = 1;            // 0: off
  float particleDensity = 1;     // scales particle emission
  int shadowResolution = 0;      // texels along a side of the sun's shadow map; 0: no shadows
  float shadowDistance = 50;     // metres ahead of the camera that the sun's shadows cover
  bool softShadows = true;       // filtered edges (false: one sample, hard edges)
  int textureLimit = 0;          // mip levels dropped from world textures: 0 full size, 1 half...
  bool imageEffects = true;      // cameras' post effects are drawn
  // Metres from a perspective camera past which nothing is drawn, whatever its
  // far clip (0: only the far clip limits). Orthographic cameras (the maps)
  // keep their own clip planes.
  float drawDistance = 0;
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

// Sets the quality level when its object becomes active: for test and demo
// scenes that show shadows or effects whatever level was chosen before.
class QualityLevelOverride : public Behaviour {
 public:
  int level = 9;
  void OnEnable() override { QualitySettings::SetQualityLevel(level); }
};

}  // namespace engine
