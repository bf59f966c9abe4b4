#pragma once
// The game-wide switches that other subsystems read: the debug-log switch
// (the "ShowDebugs" debug channel, on which many components write their debug
// lines together with their own flag) and whether NPC deaths also drop
// pickups. The first manager created is the one asked; without one the scene
// is searched.
#include <vector>

#include "engine/object/Behaviour.h"

namespace Game::Managers {

class GameManager : public engine::Behaviour {
 public:
  static constexpr const char* DebugChannel = "ShowDebugs";

  bool IsTransformersGame = false;
  // The control kinds a transformation offers; kept as data, not read.
  std::vector<int> TransformationTypes;

  // The registered manager, else the first in the scene; null when there is none.
  static GameManager* Instance();
  static bool ShowDebugs();
  static void SetShowDebugs(bool on);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Managers
